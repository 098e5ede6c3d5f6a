// White space as HTML and the Content-Type reader take it: space, tab, LF, FF and CR. Not
// QByteArrayView::trimmed(): that also takes a vertical tab, which is content here.
#pragma once

#include <QByteArrayView>

inline bool IsAsciiWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

inline QByteArrayView TrimmedAsciiWhitespace(QByteArrayView text)
{
    while (!text.isEmpty() && IsAsciiWhitespace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && IsAsciiWhitespace(text.back()))
        text.chop(1);
    return text;
}
