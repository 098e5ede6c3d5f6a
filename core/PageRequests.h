// What a page may reach beyond its own document: which links belong to another program of the
// desktop and what the user is asked first, and what full screen says about leaving it.
#pragma once

#include <QString>
#include <QUrl>

// True when the web engine would hand the address to another program of the desktop: its
// scheme is none of those the engine shows itself.
bool BelongsToAnotherProgram(const QUrl &address);

// The question asked before a link starts another program: names the link's scheme and the
// program (or, when the desktop cannot tell, a program of the desktop).
QString OtherProgramQuestion(const QString &scheme, const QString &program);

// The notice full screen shows: the page's host (or "this page" when it has none) and that
// Escape leaves.
QString FullScreenNoticeText(const QUrl &page);

// The name a desktop entry (.desktop file text) gives its program, in the language asked for
// when the entry has it ("ja_JP" finds Name[ja_JP], then Name[ja]), else its plain Name; empty
// when the entry has none.
QString DesktopEntryName(const QString &entryText, const QString &language);
