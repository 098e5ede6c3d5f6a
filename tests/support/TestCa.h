// A throwaway certificate authority made at test time, and the server certificates tests need.
//
//   TestCa ca;                              // new CA key and certificate in a temporary folder
//   ca.CaFile()                             // PEM of the CA certificate: give it to the client
//   TestCa::Issued good = ca.ServerCert();  // for 127.0.0.1, ::1 and localhost, valid now
//   ca.ExpiredServerCert()                  // same names, expired yesterday
//   ca.ServerCertFor("other.example")       // valid, but for another name only
//   ca.SelfSigned()                         // 127.0.0.1/localhost, signed by no trusted CA
//
// Every file lives until the TestCa is destroyed. Keys are EC P-256.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TestCa
{
public:
    struct Issued
    {
        QString certFile; // PEM certificate (the leaf only)
        QString keyFile; // PEM private key
    };

    TestCa();
    ~TestCa();
    TestCa(const TestCa &) = delete;
    TestCa &operator=(const TestCa &) = delete;

    QString CaFile() const;
    Issued ServerCert();
    Issued ExpiredServerCert();
    Issued ServerCertFor(const QString &dnsName);
    Issued SelfSigned();

private:
    // names: "DNS:x" / "IP:x" entries; validFrom/To in seconds from now.
    Issued Issue(const QStringList &names, long validFrom, long validTo, bool selfSigned);

    QTemporaryDir dir_;
    void *caKey_ = nullptr; // EVP_PKEY
    void *caCert_ = nullptr; // X509
    int serial_ = 1;
};
