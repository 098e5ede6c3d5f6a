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
