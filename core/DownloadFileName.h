// Where a download is saved: the suggested name made safe for one folder, and a numbered
// variant ("name (1).ext") whenever the name is already taken, so nothing is overwritten.
#pragma once

#include <QString>
#include <functional>

// The suggested name reduced to a plain file name: any folder part dropped, characters that
// cannot stand in a file name replaced by "_", leading dots and blanks removed (no hidden
// files, no "." or ".."). A name longer than a file system takes (in UTF-8 bytes, with room for
// a number and the engine's ".download" while it runs) is cut where a character ends, its
// extension kept. Empty input, or nothing left, gives "download".
QString SafeDownloadName(const QString &suggested);

// name with " (n)" put before its extension: "a.tar.gz" -> "a (2).tar.gz", "README" ->
// "README (2)". Compound extensions (.tar.gz, .tar.xz, ...) are kept whole.
QString NumberedFileName(const QString &name, int n);

// The first of name, "name (1)", "name (2)", ... that taken() refuses; name must already be
// safe. Gives an empty text when every number up to a large bound is taken.
QString FreeFileName(const QString &name, const std::function<bool(const QString &)> &taken);
