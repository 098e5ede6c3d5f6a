// Builds the text of the error display: the innermost message that says something, or the
// whole chain, ending with a full stop.
#include "core/ErrorText.h"

#include "core/Exception.h"

#include <QStringList>

QString WithFullStop(const QString &text)
{
    if (!text.isEmpty() && text.back().unicode() > u'.')
        return text + u'.';
    return text;
}

QString ErrorDisplayText(const Exception &error)
{
    const Exception *innermost = &error;
    while (innermost->Inner())
        innermost = innermost->Inner();

    QString text;
    if (innermost == &error || !innermost->Message().isEmpty()) {
        text = innermost->Message();
    } else {
        QStringList chain;
        for (const Exception *e = &error; e; e = e->Inner())
            chain << e->Message();
        text = chain.join(QStringLiteral("\r\n"));
    }
    return WithFullStop(text);
}
