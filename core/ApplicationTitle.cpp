/*
 * Cuts a program path down to a title using string operations alone.
 */
#include "core/ApplicationTitle.h"

QString ApplicationTitleFromPath(const QString &programPath)
{
    // Without a slash, lastIndexOf gives -1, so mid(0) keeps everything.
    QString name = programPath.mid(programPath.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
}
