/*
 * Translates a failed system call's errno into a Windows Sockets number, and such a number into
 * its Japanese message. The two steps are separate lookups in constant tables, joined only by the
 * number: ECONNREFUSED becomes 10061, and 10061 yields the text for a refused connection. Neither
 * lookup fails on an unlisted value: the first hands it back unchanged, the second gives an empty
 * string. No state is kept between calls.
 */
#include "platform/net/SocketErrorText.h"

#include <cerrno>

namespace {

struct ErrnoNumber
{
    int error;
    int number;
};

// Two errno values may share a number: EPERM joins EACCES at 10013, and EPIPE joins ECONNRESET at
// 10054, so the mapping can't be reversed. Each number used here needs a row in NumberTexts, or
// its message would be empty.
const ErrnoNumber ErrnoNumbers[] = {
    { EINTR, 10004 },           { EBADF, 10009 },           { EACCES, 10013 },
    { EPERM, 10013 },           { EFAULT, 10014 },          { EINVAL, 10022 },
    { EMFILE, 10024 },          { EWOULDBLOCK, 10035 },     { EINPROGRESS, 10036 },
    { EALREADY, 10037 },        { ENOTSOCK, 10038 },        { EDESTADDRREQ, 10039 },
    { EMSGSIZE, 10040 },        { EPROTOTYPE, 10041 },      { ENOPROTOOPT, 10042 },
    { EPROTONOSUPPORT, 10043 }, { ESOCKTNOSUPPORT, 10044 }, { EOPNOTSUPP, 10045 },
    { EPFNOSUPPORT, 10046 },    { EAFNOSUPPORT, 10047 },    { EADDRINUSE, 10048 },
    { EADDRNOTAVAIL, 10049 },   { ENETDOWN, 10050 },        { ENETUNREACH, 10051 },
    { ENETRESET, 10052 },       { ECONNABORTED, 10053 },    { ECONNRESET, 10054 },
    { EPIPE, 10054 },           { ENOBUFS, 10055 },         { EISCONN, 10056 },
    { ENOTCONN, 10057 },        { ESHUTDOWN, 10058 },       { ETOOMANYREFS, 10059 },
    { ETIMEDOUT, 10060 },       { ECONNREFUSED, 10061 },    { ELOOP, 10062 },
    { ENAMETOOLONG, 10063 },    { EHOSTDOWN, 10064 },       { EHOSTUNREACH, 10065 },
    { ENOTEMPTY, 10066 },
};

struct NumberText
{
    int number;
    const char16_t *text;
};

// Holds a text for each number in ErrnoNumbers, plus 11001, which no errno maps to and which
// callers must pass themselves.
const NumberText NumberTexts[] = {
    { 10004, u"システム コールが割り込まれました。" },
    { 10009, u"ファイル番号が不正です。" },
    { 10013, u"アクセスが拒否されました。" },
    { 10014, u"バッファ フォルトが発生しました。" },
    { 10022, u"引数が無効です。" },
    { 10024, u"開いているファイルが多すぎます。" },
    { 10035, u"操作はブロックされます。" },
    { 10036, u"操作を現在実行中です。" },
    { 10037, u"操作は既に実行中です。" },
    { 10038, u"ソケット以外のものに対するソケット操作です。" },
    { 10039, u"送信先アドレスが必要です。" },
    { 10040, u"メッセージが長すぎます。" },
    { 10041, u"ソケットのプロトコルの種類が正しくありません。" },
    { 10042, u"プロトコル オプションが不正です。" },
    { 10043, u"プロトコルがサポートされていません。" },
    { 10044, u"ソケット タイプがサポートされていません。" },
    { 10045, u"ソケットで操作がサポートされていません。" },
    { 10046, u"プロトコル ファミリがサポートされていません。" },
    { 10047, u"アドレス ファミリがプロトコル ファミリでサポートされていません。" },
    { 10048, u"アドレスは既に使われています。" },
    { 10049, u"要求されたアドレスを割り当てることができません。" },
    { 10050, u"ネットワークが停止しています。" },
    { 10051, u"ネットワークに到達できません。" },
    { 10052, u"ネットワークが接続を切断またはリセットしました。" },
    { 10053, u"ソフトウェアが原因で接続が途中で中止されました。" },
    { 10054, u"ピアにより接続がリセットされました。" },
    { 10055, u"使用できるバッファ領域がありません。" },
    { 10056, u"ソケットは既に接続されています。" },
    { 10057, u"ソケットが接続されていません。" },
    { 10058, u"ソケットが閉じた後に送信や受信をすることはできません。" },
    { 10059, u"参照が多すぎます。継ぎ合わせることができません。" },
    { 10060, u"接続がタイムアウトしました。" },
    { 10061, u"接続が拒否されました。" },
    { 10062, u"シンボリック リンクのレベルが多すぎます。" },
    { 10063, u"ファイル名が長すぎます。" },
    { 10064, u"ホストが停止しています。" },
    { 10065, u"ホストへのルートが存在しません。" },
    { 10066, u"ディレクトリが空ではありません" },
    { 11001, u"ホストが見つかりません。" },
};

} // namespace

int WinsockErrorFromErrno(int error)
{
    for (const ErrnoNumber &entry : ErrnoNumbers) {
        if (entry.error == error)
            return entry.number;
    }
    // An unlisted errno keeps its own small value, so ENOENT stays 2, for which SocketErrorText
    // has no text.
    return error;
}

QString SocketErrorText(int number)
{
    for (const NumberText &entry : NumberTexts) {
        if (entry.number == number)
            return QString::fromUtf16(entry.text);
    }
    // EIdSocketError then shows the number with nothing on the line below it.
    return {};
}
