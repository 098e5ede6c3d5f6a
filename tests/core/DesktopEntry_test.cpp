// The program's name read from a desktop entry: the language asked for, then the plain name.
#include "core/DesktopEntry.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopEntryName, PrefersTheLanguageThenThePlainName)
{
    // Name occurs again in the action group at the end, so a reader that ignored group headers
    // could return "Not this one".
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
        // ja_JP has a name of its own, ja_KR falls back to ja by dropping the country, and de_DE
        // and the empty language reach the plain Name.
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
    // A name in another group is no substitute: without a [Desktop Entry] group the result is
    // empty.
    EXPECT_EQ(
        DesktopEntryName(QStringLiteral("[Desktop Action X]\nName=Action\n"), QStringLiteral("ja")),
        QString());
    // Blanks around the equals sign and at the end of the value are dropped, and so is the CR of a
    // CR LF break.
    EXPECT_EQ(DesktopEntryName(QStringLiteral("[Desktop Entry]\r\nName = Spaced \r\n"), {}),
              QStringLiteral("Spaced"));
}

} // namespace
