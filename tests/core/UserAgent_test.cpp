// The engine's token leaves the user agent; the rest, the Chrome version first, stays as is.
#include "core/UserAgent.h"

#include <gtest/gtest.h>

// Passes whole user agent strings through UserAgentWithoutEngineToken and compares the whole
// result, so the spacing is checked along with the missing token. Strings without the exact token,
// the empty one included, must come back unchanged.
TEST(UserAgentWithoutEngineToken, RemovesOnlyTheEngineToken)
{
    const struct
    {
        const char *what;
        const char *given;
        // A removed token takes one space with it: "Gecko) QtWebEngine/6.4.2 Chrome" becomes
        // "Gecko) Chrome". Where it stands first and last, both occurrences go and no space is
        // left at either end.
        const char *expected;
    } cases[] = {
        { "Debian 12's engine",
          "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
          "QtWebEngine/6.4.2 Chrome/102.0.5005.177 Safari/537.36",
          "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
          "Chrome/102.0.5005.177 Safari/537.36" },
        { "Debian 13's engine",
          "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
          "QtWebEngine/6.8.2 Chrome/122.0.6261.171 Safari/537.36",
          "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
          "Chrome/122.0.6261.171 Safari/537.36" },
        { "first and last", "QtWebEngine/6.11.2 Mozilla/5.0 QtWebEngine/6.11.2", "Mozilla/5.0" },
        { "no token", "Mozilla/5.0 (X11) Chrome/140.0.0.0 Safari/537.36",
          "Mozilla/5.0 (X11) Chrome/140.0.0.0 Safari/537.36" },
        // A longer product name that only begins the same is another product.
        { "similar product", "Mozilla/5.0 QtWebEngineX/1.0 Chrome/1",
          "Mozilla/5.0 QtWebEngineX/1.0 Chrome/1" },
        { "empty", "", "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(UserAgentWithoutEngineToken(QString::fromLatin1(c.given)),
                  QString::fromLatin1(c.expected))
            << c.what;
}
