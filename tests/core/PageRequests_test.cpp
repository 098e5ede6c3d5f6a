// Which page requests go to another program after a question, the question and full-screen
// texts, and the program name read from a desktop entry.
#include "core/PageRequests.h"

#include <gtest/gtest.h>

namespace {

TEST(BelongsToAnotherProgram, SchemesTheEngineDoesNotShow)
{
    const struct
    {
        const char *address;
        bool other;
    } cases[] = {
        { "ssh://user@host", true },
        { "smb://server/share", true },
        { "steam://run/10", true },
        { "vscode://file/home/u/x", true },
        { "mailto:someone@example.com", true },
        { "tel:+81312345678", true },
        { "x-qm-test:hello", true },
        { "ftp://example.com/file", true }, // the engine no longer shows ftp
        { "X-QM-TEST:Hello", true },
        { "http://example.com/", false },
        { "https://example.com/", false },
        { "file:///tmp/a.html", false },
        { "data:text/plain,a", false },
        { "blob:https://example.com/1", false },
        { "about:blank", false },
        { "javascript:void(0)", false },
        { "view-source:https://example.com/", false },
        { "chrome-error://chromewebdata/", false },
        { "qrc:/page.html", false },
        { "", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(BelongsToAnotherProgram(QUrl(QString::fromUtf8(c.address))), c.other);
    }
}

TEST(OtherProgramQuestion, NamesSchemeAndProgram)
{
    EXPECT_EQ(OtherProgramQuestion(QStringLiteral("ssh"), QStringLiteral("Remmina")),
              QStringLiteral("このページが「Remmina」を開こうとしています（ssh: のリンク）。\n"
                             "開きますか？"));
    for (const QString &unknown : { QString(), QStringLiteral("  ") })
        EXPECT_EQ(OtherProgramQuestion(QStringLiteral("steam"), unknown),
                  QStringLiteral("このページが「デスクトップのプログラム」を開こうとしています"
                                 "（steam: のリンク）。\n開きますか？"));
}

TEST(FullScreenNoticeText, NamesTheHostAndEscape)
{
    const struct
    {
        const char *page;
        const char16_t *who;
    } cases[] = {
        { "https://video.example.com/watch?v=1", u"video.example.com" },
        { "http://127.0.0.1:8080/", u"127.0.0.1" },
        { "http://user:pw@example.org/", u"example.org" },
        { "file:///home/u/film.html", u"このページ" },
        { "data:text/html,x", u"このページ" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(FullScreenNoticeText(QUrl(QString::fromUtf8(c.page))),
                  QString::fromUtf16(c.who)
                      + QStringLiteral(" が全画面表示になりました\n"
                                       "全画面表示を終了するには Esc キーを押してください"));
    }
}

TEST(DesktopEntryName, PrefersTheLanguageThenThePlainName)
{
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Remote Shell\n"
                                         "Name[ja]=リモートシェル\n"
                                         "Name[ja_JP]=リモート シェル（日本）\n"
                                         "Exec=shell %u\n"
                                         "[Desktop Action New]\n"
                                         "Name=Not this one\n");
    const struct
    {
        const char *language;
        const char16_t *name;
    } cases[] = {
        { "ja_JP", u"リモート シェル（日本）" },
        { "ja", u"リモートシェル" },
        { "ja_KR", u"リモートシェル" },
        { "de_DE", u"Remote Shell" },
        { "", u"Remote Shell" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(DesktopEntryName(entry, QString::fromLatin1(c.language)),
                  QString::fromUtf16(c.name));
    }
    EXPECT_EQ(
        DesktopEntryName(QStringLiteral("[Desktop Action X]\nName=Action\n"), QStringLiteral("ja")),
        QString());
    EXPECT_EQ(DesktopEntryName(QStringLiteral("[Desktop Entry]\r\nName = Spaced \r\n"), {}),
              QStringLiteral("Spaced"));
}

} // namespace
