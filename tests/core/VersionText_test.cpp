// The --version text: one line per part, and a part the library leaves empty says so.
#include "core/VersionText.h"

#include <gtest/gtest.h>

// Compares the text built from a filled ProgramVersions as a whole, so the order of the lines and
// the final line break count too, then repeats it with one part blank.
TEST(VersionText, NamesTheProgramQtTheEngineAndItsChromium)
{
    const ProgramVersions debian12 { QStringLiteral("1.0.0.0"), QStringLiteral("6.4.2"),
                                     QStringLiteral("6.4.2"), QStringLiteral("102.0.5005.177"),
                                     QStringLiteral("108.0.5359.181") };
    EXPECT_EQ(VersionText(debian12),
              QStringLiteral("Quillmoor 1.0.0.0\nQt 6.4.2\nQt WebEngine 6.4.2\n"
                             "Chromium 102.0.5005.177\n"
                             "Chromium security patch level 108.0.5359.181\n"));

    ProgramVersions unknownPatch = debian12;
    // A single space, not an empty string: text made only of blanks must count as unknown too.
    unknownPatch.ChromiumSecurityPatch = QStringLiteral(" ");
    EXPECT_TRUE(VersionText(unknownPatch).endsWith(u"Chromium security patch level unknown\n"))
        << VersionText(unknownPatch).toStdString();
}
