// What a page may reach beyond its own document: which links belong to another program of the
// desktop.
#pragma once

#include <QString>
#include <QUrl>

// True when the web engine would hand the address to another program of the desktop: its
// scheme is none of those the engine shows itself.
bool BelongsToAnotherProgram(const QUrl &address);
