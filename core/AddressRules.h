// What the address box text means: an http(s) address or search words, and how search words
// become the query of the search engine. Fixed addresses of the search engine.
#pragma once

#include <QString>

// An address is "http://" or "https://" followed by at least one ASCII letter, digit or one of
// the characters listed in the bracket.
extern const QString UrlPattern;
// The search engine's front page: the box's initial text and the home button's target.
extern const QString HomeAddress;
// The query address; the encoded search words follow "q=" directly.
extern const QString SearchPrefix;

// True when UrlPattern matches anywhere in text.
bool ContainsAddress(const QString &text);

// The UTF-8 bytes of words, percent-encoded for the query: ASCII letters, digits and
// ! $ ' ( ) * - . @ _ stay, a blank becomes "+", every other byte becomes %XX.
QString EncodeSearchWords(const QString &words);
