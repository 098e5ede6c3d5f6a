// The --version text.
#include "core/VersionText.h"

namespace {

QString orUnknown(const QString &version)
{
    // Trimming comes before the test, so a version made only of blanks reads "unknown" just as an
    // empty one does.
    return version.trimmed().isEmpty() ? QStringLiteral("unknown") : version.trimmed();
}

} // namespace

QString VersionText(const ProgramVersions &v)
{
    // One arg call fills all five, so a "%2" inside a version is not replaced.
    return QStringLiteral("Quillmoor %1\n"
                          "Qt %2\n"
                          "Qt WebEngine %3\n"
                          "Chromium %4\n"
                          "Chromium security patch level %5\n")
        .arg(orUnknown(v.Program), orUnknown(v.Qt), orUnknown(v.WebEngine), orUnknown(v.Chromium),
             orUnknown(v.ChromiumSecurityPatch));
}
