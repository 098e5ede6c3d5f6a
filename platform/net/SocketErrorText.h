// The network layer's error numbers (Windows Sockets numbering, which the messages show) and
// their texts, and the mapping of this system's errno values onto them.
#pragma once

#include <QString>

// The Windows Sockets number for an errno value; the errno value itself when none fits.
int WinsockErrorFromErrno(int error);

// The text shown under "Socket エラー # <number>"; empty for a number without one.
QString SocketErrorText(int number);
