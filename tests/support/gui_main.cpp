// main() of the window tests: one application object for all cases; Chromium's sandbox is off
// only when the tests really run as root, and the run says so (programs they start inherit it).
#include "ui/TApplication.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS(); // listing needs no display

    if (geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        std::fputs("note: running as root, so the web view's sandbox is off "
                   "(QTWEBENGINE_DISABLE_SANDBOX=1)\n",
                   stderr);
    }
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                "--disable-gpu --disable-background-networking --disable-component-update "
                "--no-first-run --disable-sync");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication app(argc, argv);
    // Errors reach the display hook only; a modal box would stall the run.
    app.ShowBoxes = false;
    return RUN_ALL_TESTS();
}
