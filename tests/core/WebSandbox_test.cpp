// Whether the program starts, and with the sandbox on or off, for root and an ordinary user.
#include "core/WebSandbox.h"

#include <gtest/gtest.h>

TEST(DecideSandbox, RootStartsOnlyWithTheSandboxSwitchedOffExplicitly)
{
    const struct
    {
        const char *what;
        bool asRoot;
        SandboxSwitches switches;
        SandboxStart start;
    } cases[] = {
        { "user", false, {}, SandboxStart::On },
        { "root", true, {}, SandboxStart::Refused },
        { "root, --no-sandbox", true, { true, false, {} }, SandboxStart::OffAsAsked },
        { "root, QTWEBENGINE_DISABLE_SANDBOX",
          true,
          { false, true, {} },
          SandboxStart::OffAsAsked },
        { "root, Chromium's flags",
          true,
          { false, false, "--disable-gpu  --no-sandbox" },
          SandboxStart::OffAsAsked },
        // Other flags, or a longer switch that merely begins the same, turn nothing off.
        { "root, other flags",
          true,
          { false, false, "--disable-gpu --no-sandboxing" },
          SandboxStart::Refused },
        // An ordinary user may switch it off too, and is told so.
        { "user, --no-sandbox: kept on", false, { true, false, {} }, SandboxStart::On },
        { "user, QTWEBENGINE_DISABLE_SANDBOX",
          false,
          { false, true, {} },
          SandboxStart::OffAsAsked },
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecideSandbox(c.asRoot, c.switches), c.start) << c.what;
}
