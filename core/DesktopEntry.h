// What a desktop entry (a .desktop file's text) says about its program.
#pragma once

#include <QString>

// The name the entry gives its program, in the language asked for when the entry has it
// ("ja_JP" finds Name[ja_JP], then Name[ja]), else its plain Name; empty when the entry has none.
QString DesktopEntryName(const QString &entryText, const QString &language);
