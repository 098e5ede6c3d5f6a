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
#include <optional>

namespace PageInput {

// The value of `script` in the page, or nothing if it did not answer in time. The engine calls a
// script's callback even after a wait gave up (at the latest with an empty value when the page
// goes), so the callback owns what it writes to instead of pointing into this frame.
inline std::optional<QVariant> Evaluate(QWebEnginePage *page, const QString &script, int timeoutMs)
{
    auto result = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(script, [result](const QVariant &value) { *result = value; });
    if (!QTest::qWaitFor([&] { return result->has_value(); }, timeoutMs))
        return std::nullopt;
    return *result;
}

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
        const auto painted
            = Evaluate(page, QStringLiteral("window.__testPainted === true"), timeoutMs);
        if (!painted)
            return false;
        if (painted->toBool())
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
