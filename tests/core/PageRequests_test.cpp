// Which links go to another program.
#include "core/PageRequests.h"

#include <gtest/gtest.h>

namespace {

TEST(BelongsToAnotherProgram, SchemesTheEngineDoesNotShow)
{
    const struct
    {
        const char *address;
        bool other;
    } cases[] = {
        { "ssh://user@host", true },
        { "smb://server/share", true },
        { "steam://run/10", true },
        { "vscode://file/home/u/x", true },
        { "mailto:someone@example.com", true },
        { "tel:+81312345678", true },
        { "x-qm-test:hello", true },
        { "ftp://example.com/file", true }, // the engine no longer shows ftp
        { "X-QM-TEST:Hello", true },
        { "http://example.com/", false },
        { "https://example.com/", false },
        { "file:///tmp/a.html", false },
        { "data:text/plain,a", false },
        { "blob:https://example.com/1", false },
        { "about:blank", false },
        { "javascript:void(0)", false },
        { "view-source:https://example.com/", false },
        { "chrome-error://chromewebdata/", false },
        { "qrc:/page.html", false },
        { "", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(BelongsToAnotherProgram(QUrl(QString::fromUtf8(c.address))), c.other);
    }
}

} // namespace
