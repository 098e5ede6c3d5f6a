// The network layer's error numbers (Windows Sockets numbering, which the messages show) and
// their texts, and the mapping of this system's errno values onto them.
#pragma once

#include <QString>

// The numbers the client raises by name (the tables in SocketErrorText.cpp hold them all).
constexpr int WsaAccessDenied = 10013; // a port no fetch may connect to
constexpr int WsaAddressNotAvailable = 10049; // no port that could be connected to
constexpr int WsaConnectionReset = 10054;
constexpr int WsaTimedOut = 10060; // the connection attempt ran out of time
constexpr int WsaConnectionRefused = 10061;
constexpr int WsaHostNotFound = 11001;

// The Windows Sockets number for an errno value; the errno value itself when none fits.
int WinsockErrorFromErrno(int error);

// The text shown under "Socket エラー # <number>"; empty for a number without one.
QString SocketErrorText(int number);
