// Reading the program's name from a desktop entry's main group.
#include "core/DesktopEntry.h"

#include <QStringList>

QString DesktopEntryName(const QString &entryText, const QString &language)
{
    // "ja_JP" gives "ja"; a language with no "_" is its own base and is matched by the full-key
    // branch below.
    const QString base = language.section(QLatin1Char('_'), 0, 0);
    QString plain, full, short_;
    bool inEntry = false;
    for (const QString &raw : entryText.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Another group's header switches this off again, so the Name of an action group is
            // never taken for the program's.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // Only the first "=" splits the line, so a value may itself contain "=".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inEntry || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Name"))
            plain = value;
        else if (!language.isEmpty() && key == QStringLiteral("Name[%1]").arg(language))
            full = value;
        else if (!base.isEmpty() && key == QStringLiteral("Name[%1]").arg(base))
            short_ = value;
    }
    // Choosing after the whole scan makes the order of the keys irrelevant; an empty translation
    // falls through to the next choice.
    if (!full.isEmpty())
        return full;
    if (!short_.isEmpty())
        return short_;
    return plain;
}
