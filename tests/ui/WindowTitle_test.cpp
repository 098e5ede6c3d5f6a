// The exact title on a real X server: an empty title leaves the native window without a name,
// whatever children the window already has when the title is set.
#include "platform/WindowTitle.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>
#include <string>

// Xlib's macros clash with Qt's names, so it comes last.
#include "support/XServer.h"

namespace {

// _NET_WM_NAME and WM_NAME as another client reads them; a missing one reads as empty.
std::string NamesOf(XServer &server, QWidget *window)
{
    const auto id = static_cast<Window>(window->winId());
    return server.Text(id, "_NET_WM_NAME").value_or(std::string()) + "|"
        + server.Text(id, "WM_NAME").value_or(std::string());
}

// A window that already holds widgets and a layout when its empty title is set keeps no name
// once its native window is made, and a second title change adds no second watcher.
TEST(WindowTitle, AnEmptyTitleSetOnAWindowWithChildrenStaysEmptyWhenShown)
{
    XServer server;
    ASSERT_TRUE(server.Open());
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("content")));
    ASSERT_FALSE(window.children().isEmpty());

    WindowTitle::Set(&window, QString());
    WindowTitle::Set(&window, QString());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    XSync(server.display(), False);
    EXPECT_EQ(NamesOf(server, &window), "|");
    EXPECT_EQ(
        window
            .findChildren<QObject *>(QStringLiteral("EmptyTitleKeeper"), Qt::FindDirectChildrenOnly)
            .size(),
        1);

    // A title in between, then empty again, on the shown window.
    WindowTitle::Set(&window, QStringLiteral("Page"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return NamesOf(server, &window) == "Page|Page"; }))
        << NamesOf(server, &window);
    WindowTitle::Set(&window, QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return NamesOf(server, &window) == "|"; }))
        << NamesOf(server, &window);
}

} // namespace
