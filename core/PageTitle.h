// The title search over a fetched page: the text of the first "<title>" element that starts
// and ends on one line.
#pragma once

#include <QString>
#include <optional>

// The Perl-compatible pattern whose first match, read with the program's fixed options, is the
// title; ExtractPageTitle gives the same answer without running it.
extern const QString TitlePattern;

// Group 1 of the leftmost match of TitlePattern in body, or none. Linear in the body's length.
std::optional<QString> ExtractPageTitle(const QString &body);

// The longest title the caption takes, in UTF-16 units: Chromium keeps page titles to this
// length too, and nothing in the window system bounds a window title.
constexpr qsizetype MaxTitleLength = 4096;

// The title cut to MaxTitleLength units; a surrogate pair that the cut would split is left
// out whole, so the caption stays valid text.
QString CutTitle(const QString &title);
