// The mapping of libcurl's result codes and the system's error numbers onto the messages shown.
#include "platform/net/HttpErrors.h"
#include "platform/net/TransferFailure.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

// Checks which message a failed transfer ends in. The cases fill a failure record through Failure,
// hand it to RaiseTransferFailure through MessageOf and compare the exception's text exactly, so
// the wording, the number and the line break are all pinned. Two predicates are also tested
// directly, because they sort result codes without raising anything.
QString MessageOf(const TransferFailure &failure)
{
    try {
        // An exception is expected here. If none came, the empty string returned below would match
        // none of the expected texts.
        RaiseTransferFailure(failure);
    } catch (const Exception &e) {
        return e.Message();
    }
    return {};
}

TransferFailure Failure(CURLcode code, long osError = 0, const char *libraryText = "")
{
    // The flags are left as the record sets them; a test that needs Https, TimedOut, Connected or
    // LineTooLong assigns it afterwards.
    TransferFailure f;
    f.Code = code;
    f.OsError = osError;
    f.LibraryText = libraryText;
    return f;
}

// Only a prefix: the handshake cases append the detail after its line break.
const QString HandshakeFailed = u"SSL で接続する際にエラーが発生しました。\r\n"_s;
const QString Refused = u"Socket エラー # 10061\r\n接続が拒否されました。"_s;
const QString ClosedEarly = u"接続が正常に閉じられました。"_s;

TEST(TransferFailure, ErrorNumberCountsOnlyForSocketFailures)
{
    EXPECT_TRUE(IsSocketFailure(CURLE_COULDNT_CONNECT));
    EXPECT_TRUE(IsSocketFailure(CURLE_SEND_ERROR));
    EXPECT_TRUE(IsSocketFailure(CURLE_RECV_ERROR));
    EXPECT_FALSE(IsSocketFailure(CURLE_PEER_FAILED_VERIFICATION));
    EXPECT_FALSE(IsSocketFailure(CURLE_SSL_CONNECT_ERROR));
    EXPECT_FALSE(IsSocketFailure(CURLE_GOT_NOTHING));

    // The errno constant must not reach the text with its own value: ECONNREFUSED shows as 10061,
    // ECONNRESET as 10054 and ENETUNREACH as 10051.
    EXPECT_EQ(MessageOf(Failure(CURLE_COULDNT_CONNECT, ECONNREFUSED)), Refused);
    EXPECT_EQ(MessageOf(Failure(CURLE_RECV_ERROR, ECONNRESET)),
              u"Socket エラー # 10054\r\nピアにより接続がリセットされました。"_s);
    EXPECT_EQ(MessageOf(Failure(CURLE_COULDNT_CONNECT, ENETUNREACH)),
              u"Socket エラー # 10051\r\nネットワークに到達できません。"_s);
    // Without a number a refused connection is still one.
    EXPECT_EQ(MessageOf(Failure(CURLE_COULDNT_CONNECT)), Refused);
}

TEST(TransferFailure, HandshakeFailuresKeepTheirMessageWhateverNumberIsLeft)
{
    // A gatherer that forgot the rule would pass a left-over number: the mapping ignores it.
    const char *verification = "SSL certificate problem: self-signed certificate";
    EXPECT_EQ(MessageOf(Failure(CURLE_PEER_FAILED_VERIFICATION, ECONNREFUSED, verification)),
              HandshakeFailed + QString::fromLatin1(verification));
    // The detail starts at "error:", so the OpenSSL version in front of it is dropped.
    EXPECT_EQ(MessageOf(Failure(CURLE_SSL_CONNECT_ERROR, ECONNREFUSED,
                                "OpenSSL/3.0.11: error:0A00042E:SSL routines::tlsv1 alert "
                                "protocol version")),
              HandshakeFailed + u"error:0A00042E:SSL routines::tlsv1 alert protocol version"_s);
    // This text has no "error:" part, so a fixed sentence is expected in place of the library's
    // words and the host.
    EXPECT_EQ(MessageOf(Failure(CURLE_SSL_CONNECT_ERROR, ECONNREFUSED,
                                "OpenSSL SSL_connect: SSL_ERROR_SYSCALL in connection to x:1 ")),
              HandshakeFailed + u"プロトコルに違反する EOF が検出されました"_s);
}

TEST(TransferFailure, TlsReceiveFailureGivesTheTlsText)
{
    // Both ends are cut here, the version in front and ", errno 0" behind, and no handshake prefix
    // is added.
    TransferFailure f = Failure(CURLE_RECV_ERROR, 0,
                                "OpenSSL SSL_read: OpenSSL/3.0.11: error:0A00010B:SSL "
                                "routines::wrong version number, errno 0");
    f.Https = true;
    EXPECT_EQ(MessageOf(f), u"error:0A00010B:SSL routines::wrong version number"_s);
    // The same record without Https gives the closed-connection text, so the flag decides and not
    // the library text alone.
    f.Https = false;
    EXPECT_EQ(MessageOf(f), ClosedEarly);
}

TEST(TransferFailure, LimitsAndLookups)
{
    for (const CURLcode code : { CURLE_COULDNT_RESOLVE_HOST, CURLE_COULDNT_RESOLVE_PROXY })
        EXPECT_EQ(MessageOf(Failure(code)), u"Socket エラー # 11001\r\nホストが見つかりません。"_s)
            << curl_easy_strerror(code);
    TransferFailure timedOut = Failure(CURLE_ABORTED_BY_CALLBACK);
    timedOut.TimedOut = true;
    EXPECT_EQ(MessageOf(timedOut), u"Socket エラー # 10060\r\n接続がタイムアウトしました。"_s);
    // Connected is the only change: a timeout before the connection shows a socket number, one
    // after it shows the read message without a number.
    timedOut.Connected = true;
    EXPECT_EQ(MessageOf(timedOut), u"読み取りがタイム アウトしました。"_s);
    TransferFailure tooLong = Failure(CURLE_WRITE_ERROR);
    tooLong.LineTooLong = true;
    EXPECT_EQ(MessageOf(tooLong), u"行の最大サイズを超えています。"_s);
}

// No code ever shows libcurl's own sentence.
TEST(TransferFailure, OtherCodesNeverShowTheLibrarySentence)
{
    // Each code comes with a left-over number and an English sentence, so letting either through
    // would fail. CURLE_OK is included: even that must raise the fallback text.
    for (const CURLcode code : { CURLE_UNSUPPORTED_PROTOCOL, CURLE_WEIRD_SERVER_REPLY,
                                 CURLE_GOT_NOTHING, CURLE_PARTIAL_FILE, CURLE_BAD_CONTENT_ENCODING,
                                 CURLE_FILESIZE_EXCEEDED, CURLE_URL_MALFORMAT, CURLE_OK }) {
        EXPECT_EQ(MessageOf(Failure(code, ECONNREFUSED, "Unsupported HTTP version in response")),
                  ClosedEarly)
            << curl_easy_strerror(code);
    }
    EXPECT_TRUE(IsRefusedHead(CURLE_UNSUPPORTED_PROTOCOL));
    EXPECT_TRUE(IsRefusedHead(CURLE_WEIRD_SERVER_REPLY));
    EXPECT_FALSE(IsRefusedHead(CURLE_GOT_NOTHING));
}

} // namespace
