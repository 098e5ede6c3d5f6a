#pragma once

// Clicks on a Chromium page the way a test can rely on. The engine drops input that reaches a
// page before its first frames have reached the browser (nothing yet to hit-test against); on
// a busy machine a click right after loadFinished can vanish. So: wait for two painted frames,
// then click, and click again while nothing happened, as a person would.

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QWebEnginePage>
#include <QWidget>

#include <functional>
#include <memory>

namespace PageInput {

// True once the page has run two animation frames after this call.
inline bool WaitUntilPainted(QWebEnginePage *page, int timeoutMs)
{
    page->runJavaScript(QStringLiteral("window.__testPainted = false;"
                                       "requestAnimationFrame(() => requestAnimationFrame(() => { "
                                       "window.__testPainted = true; }));"
                                       "1"));
    QElapsedTimer clock;
    clock.start();
    while (!clock.hasExpired(timeoutMs)) {
        auto painted = std::make_shared<int>(-1);
        page->runJavaScript(QStringLiteral("window.__testPainted === true"),
                            [painted](const QVariant &value) { *painted = value.toBool(); });
        if (!QTest::qWaitFor([&] { return *painted != -1; }, timeoutMs))
            return false;
        if (*painted == 1)
            return true;
        QTest::qWait(20);
    }
    return false;
}

// Clicks at `at` until `done` holds, giving each click `patienceMs` to show its effect.
inline bool ClickUntil(QWidget *target, QPoint at, Qt::MouseButton button,
                       const std::function<bool()> &done, int timeoutMs, int patienceMs = 4000)
{
    QElapsedTimer clock;
    clock.start();
    while (!clock.hasExpired(timeoutMs)) {
        QTest::mouseClick(target, button, {}, at);
        if (QTest::qWaitFor(done, patienceMs))
            return true;
    }
    return done();
}

// The page's context menu once it shows; null before.
inline QMenu *VisibleMenu()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *menu = qobject_cast<QMenu *>(widget); menu && menu->isVisible())
            return menu;
    return nullptr;
}

} // namespace PageInput
