// Certificates for the local TLS test servers, made with OpenSSL at test time.
#include "TestCa.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace {

// Builds a throwaway certificate authority and issues server certificates as PEM files in a
// temporary folder. The constructor makes the CA and keeps its key and certificate, because later
// calls sign with them. The public certificate methods differ only in the names, validity and
// signer they pass to Issue, which does the work. One serial counter runs through the CA and the
// issued certificates, and also names the server files.
constexpr long Day = 24 * 60 * 60;

EVP_PKEY *NewKey()
{
    // The caller owns the returned key and has to free it.
    EVP_PKEY *key = EVP_EC_gen("P-256");
    if (!key)
        throw std::runtime_error("TestCa: key generation failed");
    return key;
}

void AddExtension(X509 *cert, X509V3_CTX *ctx, int nid, const QString &value)
{
    // The value is in OpenSSL's configuration syntax, such as "critical,CA:TRUE"; ctx gives access
    // to the certificates for values that are computed, such as "hash".
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, ctx, nid, value.toLatin1().constData());
    if (!ext)
        throw std::runtime_error("TestCa: bad extension " + value.toStdString());
    X509_add_ext(cert, ext, -1);
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(ext);
}

void WritePem(const QString &path, auto write)
{
    FILE *file = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!file)
        throw std::runtime_error("TestCa: cannot write " + path.toStdString());
    // The result is kept until the file is closed, so a failed write does not leak the handle.
    const int ok = write(file);
    std::fclose(file);
    if (!ok)
        throw std::runtime_error("TestCa: PEM write failed");
}

X509 *NewCert(int serial, const QString &commonName, EVP_PKEY *key, long validFrom, long validTo)
{
    X509 *cert = X509_new();
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Both limits are offsets in seconds from now, so -Day gives a start 86400 seconds ago.
    X509_gmtime_adj(X509_getm_notBefore(cert), validFrom);
    X509_gmtime_adj(X509_getm_notAfter(cert), validTo);
    // The certificate takes its own reference; the caller still has to free key.
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_UTF8,
        reinterpret_cast<const unsigned char *>(commonName.toUtf8().constData()), -1, -1, 0);
    return cert;
}

} // namespace

TestCa::TestCa()
{
    if (!dir_.isValid())
        throw std::runtime_error("TestCa: no temporary folder");
    EVP_PKEY *key = NewKey();
    X509 *cert = NewCert(serial_++, QStringLiteral("Quillmoor Test CA"), key, -Day, 30 * Day);
    // Issuer and subject are the same name, which makes this a self-signed root.
    X509_set_issuer_name(cert, X509_get_subject_name(cert));
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    AddExtension(cert, &ctx, NID_basic_constraints, QStringLiteral("critical,CA:TRUE"));
    AddExtension(cert, &ctx, NID_key_usage, QStringLiteral("critical,keyCertSign,cRLSign"));
    // "hash" is computed from the public key, which NewCert has already set.
    AddExtension(cert, &ctx, NID_subject_key_identifier, QStringLiteral("hash"));
    if (!X509_sign(cert, key, EVP_sha256()))
        throw std::runtime_error("TestCa: signing the CA failed");
    caKey_ = key;
    caCert_ = cert;
    WritePem(CaFile(), [cert](FILE *f) { return PEM_write_X509(f, cert); });
}

TestCa::~TestCa()
{
    X509_free(static_cast<X509 *>(caCert_));
    EVP_PKEY_free(static_cast<EVP_PKEY *>(caKey_));
}

QString TestCa::CaFile() const
{
    return dir_.filePath(QStringLiteral("ca.pem"));
}

TestCa::Issued TestCa::ServerCert()
{
    return Issue({ QStringLiteral("DNS:localhost"), QStringLiteral("IP:127.0.0.1"),
                   QStringLiteral("IP:::1") },
                 -Day, 30 * Day, false);
}

TestCa::Issued TestCa::ExpiredServerCert()
{
    // The names and the signer are those of ServerCert; only the period differs, ending one day
    // ago, so expiry is the one reason to refuse it.
    return Issue({ QStringLiteral("DNS:localhost"), QStringLiteral("IP:127.0.0.1"),
                   QStringLiteral("IP:::1") },
                 -30 * Day, -Day, false);
}

TestCa::Issued TestCa::ServerCertFor(const QString &dnsName)
{
    return Issue({ QStringLiteral("DNS:") + dnsName }, -Day, 30 * Day, false);
}

TestCa::Issued TestCa::SelfSigned()
{
    // Good names and dates, but signed with its own key, so trusting ca.pem does not help.
    return Issue({ QStringLiteral("DNS:localhost"), QStringLiteral("IP:127.0.0.1"),
                   QStringLiteral("IP:::1") },
                 -Day, 30 * Day, true);
}

TestCa::Issued TestCa::Issue(const QStringList &names, long validFrom, long validTo,
                             bool selfSigned)
{
    const int serial = serial_++;
    EVP_PKEY *key = NewKey();
    // Needs at least one name. The type prefix is cut off: DNS:localhost gives localhost.
    const QString commonName = names.first().section(QLatin1Char(':'), 1);
    X509 *cert = NewCert(serial, commonName, key, validFrom, validTo);
    X509 *issuer = selfSigned ? cert : static_cast<X509 *>(caCert_);
    EVP_PKEY *issuerKey = selfSigned ? key : static_cast<EVP_PKEY *>(caKey_);
    X509_set_issuer_name(cert, X509_get_subject_name(issuer));
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    AddExtension(cert, &ctx, NID_basic_constraints, QStringLiteral("CA:FALSE"));
    AddExtension(cert, &ctx, NID_key_usage, QStringLiteral("critical,digitalSignature"));
    AddExtension(cert, &ctx, NID_ext_key_usage, QStringLiteral("serverAuth"));
    AddExtension(cert, &ctx, NID_subject_alt_name, names.join(QLatin1Char(',')));
    // Signing comes last because the signature covers every field and extension set above. A
    // failure is only remembered here, so that the certificate and key are freed before the throw.
    const bool signedOk = X509_sign(cert, issuerKey, EVP_sha256()) != 0;

    Issued issued;
    // The serial keeps the files of one certificate from overwriting those of another.
    issued.certFile = dir_.filePath(QStringLiteral("server%1.pem").arg(serial));
    issued.keyFile = dir_.filePath(QStringLiteral("server%1.key").arg(serial));
    if (signedOk) {
        WritePem(issued.certFile, [cert](FILE *f) { return PEM_write_X509(f, cert); });
        WritePem(issued.keyFile, [key](FILE *f) {
            // No cipher is given, so the key is stored unencrypted and loads without a passphrase.
            return PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
        });
    }
    // Frees only what this call made; the CA's pair stays for later calls.
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!signedOk)
        throw std::runtime_error("TestCa: signing a server certificate failed");
    return issued;
}
