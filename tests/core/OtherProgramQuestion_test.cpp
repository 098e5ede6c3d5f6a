// The other-program question: it names the asking page's host, the address and the program,
// and what a hostile page puts in them (length, line breaks, control and bidi characters,
// look-alike letters) shows as itself, on one line, cut to a readable length.
#include "core/OtherProgramQuestion.h"

#include <gtest/gtest.h>

namespace {

const QString Lri = QString(QChar(0x2066));
const QString Pdi = QString(QChar(0x2069));

// An address holding the path's characters as they are, as a page can make one.
QUrl Decoded(const char *scheme, const QString &path, const QString &host = {})
{
    QUrl url;
    url.setScheme(QString::fromLatin1(scheme));
    url.setHost(host);
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

TEST(OtherProgramQuestion, NamesWhoAsksTheAddressAndTheProgram)
{
    const QUrl page(QStringLiteral("https://news.example.com/article?id=1"));
    const QUrl smb(QStringLiteral("smb://stranger/share"));
    EXPECT_EQ(OtherProgramQuestion(page, smb, QStringLiteral("Files")),
              Lri + "news.example.com" + Pdi + " が「" + Lri + "Files" + Pdi
                  + "」でリンクを開こうとしています。\nリンク: " + Lri + "smb://stranger/share"
                  + Pdi + "\n開きますか？");
    // The desktop could not tell: a program of the desktop.
    for (const QString &unknown : { QString(), QStringLiteral("  ") })
        EXPECT_EQ(OtherProgramQuestion(page, QUrl(QStringLiteral("mailto:a@example.org")), unknown),
                  Lri + "news.example.com" + Pdi + " が「" + Lri + "デスクトップのプログラム" + Pdi
                      + "」でリンクを開こうとしています。\nリンク: " + Lri + "mailto:a@example.org"
                      + Pdi + "\n開きますか？");
    // Still being asked.
    EXPECT_EQ(OtherProgramQuestion(page, smb, std::nullopt),
              Lri + "news.example.com" + Pdi
                  + " がデスクトップのプログラムでリンクを開こうとしています"
                    "（プログラムを確認しています…）。\nリンク: "
                  + Lri + "smb://stranger/share" + Pdi + "\n開きますか？");
    // Whatever the program is called, it stays one line of readable length.
    const QString named = OtherProgramQuestion(
        page, smb, QStringLiteral("Evil\nYes is safe\u202E") + QString(200, u'x'));
    EXPECT_EQ(named.count(u'\n'), 2) << named.toStdString();
    EXPECT_TRUE(named.contains(QStringLiteral("Evil%0AYes is safe%E2%80%AE")));
    EXPECT_TRUE(named.contains(QString(ShownProgramLength - 1 - 27, u'x') + u'…' + Pdi));
}

TEST(ReadableAsker, TheHostAsTheUserCanTellIt)
{
    const struct
    {
        const char *page;
        const char16_t *shown;
    } cases[] = {
        { "https://news.example.com/a", u"news.example.com" },
        { "http://user:pw@127.0.0.1:8080/", u"127.0.0.1" },
        { "http://[::1]:8080/", u"::1" },
        { "file:///home/u/page.html", u"このページ" },
        { "data:text/html,<a href='smb://x'>x</a>", u"このページ" },
        { "about:blank", u"このページ" },
        // Letters that look like others: the ASCII form beside them.
        { "https://xn--80ak6aa92e.com/", u"аррӏе.com（xn--80ak6aa92e.com）" },
        { "https://日本.example.jp/", u"日本.example.jp（xn--wgv71a.example.jp）" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        const QString shown = ReadableAsker(QUrl(QString::fromUtf8(c.page)));
        EXPECT_EQ(shown, QString::fromUtf16(c.shown));
    }
    // Too long: the end, which names the owner, is kept.
    const QString host = QStringLiteral("login.bank.example.com.")
        + QStringLiteral("aaaaaaaaa.").repeated(12) + QStringLiteral("attacker.test");
    EXPECT_EQ(ReadableAsker(QUrl(QStringLiteral("https://") + host + u'/')),
              u'…' + host.right(ShownHostLength - 1));
}

TEST(ReadableAddress, HostileAddressesShowAsThemselvesOnOneReadableLine)
{
    const QString longPath = QString(300, u'a');
    const struct
    {
        const char *name;
        QUrl address;
        QString shown;
    } cases[] = {
        { "plain", QUrl(QStringLiteral("ssh://user@host.example/")),
          QStringLiteral("ssh://user@host.example/") },
        { "password left out", QUrl(QStringLiteral("smb://user:secret@stranger/share")),
          QStringLiteral("smb://user@stranger/share") },
        { "Japanese stays readable",
          QUrl(QStringLiteral("mailto:a@b.jp?subject=%E6%97%A5%E6%9C%AC")),
          QStringLiteral("mailto:a@b.jp?subject=日本") },
        { "newline and tab", Decoded("x-qm-test", QStringLiteral("a\nb\tc\rd")),
          QStringLiteral("x-qm-test:a%0Ab%09c%0Dd") },
        { "line and paragraph separators",
          Decoded("x-qm-test", QStringLiteral("a\u2028b\u2029c\u0085d")),
          QStringLiteral("x-qm-test:a%E2%80%A8b%E2%80%A9c%C2%85d") },
        { "bidi override turns the end around",
          Decoded("smb", QStringLiteral("/invoice\u202Efdp.exe"), QStringLiteral("stranger")),
          QStringLiteral("smb://stranger/invoice%E2%80%AEfdp.exe") },
        { "bidi isolates and marks",
          Decoded("x-qm-test", QStringLiteral("\u2067a\u2069\u200F\u200Eb\u061Cc")),
          QStringLiteral("x-qm-test:%E2%81%A7a%E2%81%A9%E2%80%8F%E2%80%8Eb%D8%9Cc") },
        { "zero-width and odd spaces",
          Decoded("x-qm-test", QStringLiteral("a\u200Bb\u00A0c\u3000d e")),
          QStringLiteral("x-qm-test:a%E2%80%8Bb%C2%A0c%E3%80%80d e") },
        { "very long: its start and its end",
          QUrl(QStringLiteral("steam://run/") + longPath + QStringLiteral("/end")),
          QStringLiteral("steam://run/") + QString(66 - 12, u'a') + u'…' + QString(33 - 4, u'a')
              + QStringLiteral("/end") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = ReadableAddress(c.address);
        EXPECT_EQ(shown, c.shown);
        EXPECT_LE(shown.size(), ShownAddressLength);
    }
}

TEST(ReadableAddress, NeverCutsInsideACharacter)
{
    // 200 letters with an accent of their own: two UTF-16 units each, one character to the eye.
    QString path;
    for (int i = 0; i < 200; ++i)
        path += QStringLiteral("e\u0301");
    const QString shown = ReadableAddress(Decoded("x-qm-tests", path));
    const qsizetype cut = shown.indexOf(u'…');
    ASSERT_GT(cut, 0);
    EXPECT_EQ((cut - qsizetype(qstrlen("x-qm-tests:"))) % 2, 0) << shown.toStdString();
    EXPECT_EQ((shown.size() - cut - 1) % 2, 0) << shown.toStdString();
}

} // namespace
