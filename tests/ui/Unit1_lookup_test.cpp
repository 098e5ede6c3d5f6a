// While a title lookup waits on a slow server the window keeps drawing, and everything else
// it would have done (input, the view's events, another Go) happens after the lookup, in the
// order it came; closing the window ends the lookup at once.
#include "support/MainWindowFixture.h"
#include "support/PageInput.h"
#include "support/RouteServer.h"
#include "support/ServerGate.h"
#include "support/XInput.h"

#include "core/Exception.h"
#include "core/PageTitle.h"
#include "core/ZoomSteps.h"
#include "platform/net/TIdHTTP.h"
#include "ui/PageLookup.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QPointingDevice>
#include <QProcess>
#include <QSpontaneKeyEvent>
#include <QTabletEvent>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

bool isLookup(const QByteArray &head)
{
    return head.contains("User-Agent: Mozilla/3.0 (compatible; Indy Library)");
}

QByteArray titled(const QByteArray &title)
{
    return RouteServer::Response(
        200, "<html><head><title>" + title + "</title></head><body>" + title + "</body></html>");
}

class MainWindowLookup : public MainWindow
{
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        watchLoading();
        // Gated lookups: "/slow" has a title, "/quiet" none. The view itself is answered at once.
        for (const char *path : { "/slow", "/quiet" }) {
            const bool hasTitle = QByteArray(path) == "/slow";
            server.Route(path, [this, hasTitle](const QByteArray &head) {
                if (isLookup(head))
                    gate.Pass();
                return hasTitle ? titled("Fetched slow") : RouteServer::Response(200, "none");
            });
        }
        for (const char *name : { "page", "next", "two" }) {
            server.Route(QByteArray("/") + name, [this, name](const QByteArray &head) {
                const std::lock_guard lock(logLock);
                requests << QByteArray(name) + (isLookup(head) ? " lookup" : " view");
                return titled((isLookup(head) ? "Fetched " : "Rendered ") + QByteArray(name));
            });
        }
    }

    void TearDown() override
    {
        gate.Open();
        MainWindow::TearDown();
    }

    QString url(const char *path) const { return server.Url(QString::fromLatin1(path)); }

    // Once the gated lookup's request has reached the server: meanwhile(); 600 ms later, with
    // the lookup still waiting, during(); then the server answers. Given `settled`, during()
    // waits for it too (at most PageTimeout): what `meanwhile` set off, such as a page's alert
    // box, may take longer than 600 ms on a busy machine.
    void whileWaiting(std::function<void()> meanwhile, std::function<void()> during = {},
                      std::function<bool()> settled = {})
    {
        auto *poll = new QTimer(form.get());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, form.get(), [=, this] {
            if (gate.Arrived() == 0)
                return;
            poll->deleteLater();
            poll->stop();
            meanwhile();
            // Tied to the window: a test that ends sooner takes it along.
            QTimer::singleShot(600, form.get(), [=, this] {
                if (settled)
                    EXPECT_TRUE(QTest::qWaitFor(settled, PageTimeout))
                        << "what was set off during the lookup did not settle";
                if (during)
                    during();
                gate.Open();
            });
        });
        poll->start();
    }

    // Opens the page at the path in the view and waits until its lookup has shown the caption.
    void openPage(const char *path = "/page", const QString &caption = "Fetched page")
    {
        form->EdgeBrowser1->Navigate(url(path));
        ASSERT_TRUE(waitForPage(url(path)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->Caption() == caption; }, PageTimeout));
    }

    // What a close during a lookup leaves: Go ended before the server answered, the window is
    // closed, caption and view are as they were, and no error was shown.
    void expectAbandoned(const QString &caption)
    {
        EXPECT_FALSE(gate.IsOpen()) << "the lookup waited for the server's answer";
        EXPECT_TRUE(form->ClosedDuringLookup());
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->Caption(), caption);
        EXPECT_TRUE(viewUrl().isEmpty());
        EXPECT_TRUE(errors.texts.isEmpty());
    }

    void clickOnTheBoxDuringALookup(bool fromPage);

    QStringList requestLog()
    {
        const std::lock_guard lock(logLock);
        return QString::fromLatin1(requests.join('|')).split('|', Qt::SkipEmptyParts);
    }

    RouteServer server;
    ServerGate gate;
    std::mutex logLock;
    QByteArrayList requests;
};

// The creation step's Go (the notice that "B" needs comes from that step) on a slow address.
TEST_F(MainWindowLookup, KeyAndClickDuringALookupAreAppliedAfterItInTheirOrder)
{
    const QString address = url("/quiet");
    form->ComboBox1->SetText(address);
    const QStringList listBefore = form->ComboBox1->Items();
    whileWaiting(
        [&] {
            form->ComboBox1->setFocus();
            xdotool({ QStringLiteral("type"), QStringLiteral("x") });
            clickAt(form->Button4); // "B": bookmarks the box text
        },
        [&] {
            EXPECT_EQ(form->ComboBox1->Text(), address) << "the key was applied during the lookup";
            EXPECT_EQ(form->ComboBox1->Items(), listBefore) << "the click was applied during it";
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        });
    form->FormCreate();
    EXPECT_TRUE(gate.IsOpen());
    EXPECT_EQ(form->Caption(), "Quillmoor");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The key went into the box before the click bookmarked the box's text.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->ComboBox1->Items().size() == listBefore.size() + 1; }, PageTimeout));
    EXPECT_EQ(form->ComboBox1->Items().front(), address + "x");
    EXPECT_EQ(form->ComboBox1->Text(), address + "x");
    EXPECT_TRUE(errors.texts.isEmpty());
}

// A click on the address box during a lookup moves the focus there when it is replayed, as the
// window system's own click does, so the keys typed after it reach the box, from a check box
// as from the page.
TEST_F(MainWindowLookup, ClickOnTheBoxDuringALookupGivesItTheKeysTypedAfter)
{
    for (const bool fromPage : { false, true }) {
        SCOPED_TRACE(fromPage ? "focus on the page" : "focus on a check box");
        ASSERT_NO_FATAL_FAILURE(clickOnTheBoxDuringALookup(fromPage));
        gate.Close();
    }
}

void MainWindowLookup::clickOnTheBoxDuringALookup(bool fromPage)
{
    // A page of its own each time: the same one opened again may report no new title.
    ASSERT_NO_FATAL_FAILURE(fromPage ? openPage("/next", "Fetched next") : openPage());
    QWidget *focused = form->CheckBox2;
    if (fromPage) {
        QWebEngineView *view = form->EdgeBrowser1->View();
        clickAt(view);
        focused = view->focusProxy() ? view->focusProxy() : view;
    } else {
        focused->setFocus();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused->hasFocus(); }));
    const QString address = form->ComboBox1->Text();
    whileWaiting(
        [&] {
            clickAt(form->ComboBox1);
            xdotool({ QStringLiteral("key"), QStringLiteral("End") });
            xdotool({ QStringLiteral("type"), QStringLiteral("x") });
        },
        [&] { EXPECT_TRUE(focused->hasFocus()) << "the click acted during the lookup"; });
    EXPECT_TRUE(form->FetchPageTitle(url("/slow")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->ComboBox1->Text() == address + "x"; }))
        << form->ComboBox1->Text().toStdString();
    EXPECT_TRUE(form->ComboBox1->hasFocus());
    EXPECT_FALSE(form->CheckBox2->isChecked());
}

// A button pressed during a lookup and released after it is clicked once, as the window
// system's own press and release would have clicked it.
TEST_F(MainWindowLookup, PressDuringALookupAndReleaseAfterItClickOnce)
{
    int clicks = 0;
    QObject::connect(form->CheckBox2, &QCheckBox::clicked, [&] { ++clicks; });
    const QPoint at = form->CheckBox2->mapToGlobal(form->CheckBox2->rect().center());
    xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) });
    whileWaiting(
        [&] {
            xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") });
        },
        [&] { EXPECT_EQ(clicks, 0) << "the press acted during the lookup"; });
    EXPECT_FALSE(form->FetchPageTitle(url("/quiet")));
    QTest::qWait(200); // the press is replayed
    xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks == 1; }, 5000)) << clicks << " clicks";
    EXPECT_TRUE(form->CheckBox2->isChecked());
}

// Held input is replayed as the window system delivers it: the click moves the focus from the
// address box into the page's field, the typed text reaches it whole, and the zoom key, a
// shortcut, acts once.
TEST_F(MainWindowLookup, ClickTextAndShortcutDuringALookupReachThePageAfterIt)
{
    server.Route("/field",
                 RouteServer::Response(200,
                                       "<html><head><title>field</title></head><body>"
                                       "<input id=f style='position:fixed;left:0;top:0;"
                                       "width:100%;height:100%;font-size:40px'></body></html>"));
    ASSERT_NO_FATAL_FAILURE(openPage("/field", "field"));
    QWebEngineView *view = form->EdgeBrowser1->View();
    form->ComboBox1->setFocus();
    const QString address = form->ComboBox1->Text();
    const double zoom = view->zoomFactor();
    const QString typed = QStringLiteral("Quill moor-1!");
    whileWaiting(
        [&] {
            clickAt(view);
            xdotool(
                { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), typed });
            xdotool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                      QStringLiteral("ctrl+equal") });
        },
        [&] {
            EXPECT_TRUE(form->ComboBox1->hasFocus()) << "the click was applied during the lookup";
            EXPECT_EQ(view->zoomFactor(), zoom) << "the shortcut acted during the lookup";
        });
    EXPECT_TRUE(form->FetchPageTitle(url("/slow")));
    EXPECT_TRUE(gate.IsOpen());

    QString value;
    const bool arrived = QTest::qWaitFor(
        [&] {
            value = PageInput::Evaluate(view->page(),
                                        QStringLiteral("document.getElementById('f').value"),
                                        PageTimeout)
                        .value_or(QVariant())
                        .toString();
            return value == typed;
        },
        PageTimeout);
    EXPECT_TRUE(arrived) << "the field holds: " << value.toStdString();
    EXPECT_EQ(view->zoomFactor(), ZoomIn(zoom));
    EXPECT_EQ(form->ComboBox1->Text(), address);
    EXPECT_TRUE(errors.texts.isEmpty());
}

// The wheel held during a lookup scrolls the page after it.
TEST_F(MainWindowLookup, WheelDuringALookupScrollsThePageAfterIt)
{
    server.Route("/tall",
                 RouteServer::Response(200,
                                       "<html><head><title>tall</title></head>"
                                       "<body style='height:20000px'>tall</body>"
                                       "</html>"));
    form->EdgeBrowser1->Navigate(url("/tall"));
    ASSERT_TRUE(waitForPage(url("/tall")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Caption() == "tall"; }, PageTimeout));
    QWebEngineView *view = form->EdgeBrowser1->View();
    double scrolled = -1;
    const auto readScroll = [&] {
        scrolled = PageInput::Evaluate(view->page(), QStringLiteral("window.scrollY"), PageTimeout)
                       .value_or(-1)
                       .toDouble();
    };
    double scrolledDuringLookup = -1;
    whileWaiting(
        [&] {
            const QPoint at = view->mapToGlobal(view->rect().center());
            xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                      QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("3"),
                      QStringLiteral("5") });
        },
        [&] {
            readScroll();
            scrolledDuringLookup = scrolled;
        });
    EXPECT_TRUE(form->FetchPageTitle(url("/slow")));
    EXPECT_EQ(scrolledDuringLookup, 0.0) << "the wheel was applied during the lookup";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            readScroll();
            return scrolled > 0;
        },
        PageTimeout));
}

// Touch and pen input wait for the lookup as the mouse does: a finger on the page reaches it
// after the lookup, and a pen on a check box (which takes no pen events) ticks it after it.
// Touch goes in through Qt's window-system entry; Xvfb has no pen, so the pen event is handed
// to the window as the window system's own.
TEST_F(MainWindowLookup, TouchAndPenDuringALookupAreAppliedAfterIt)
{
    server.Route(
        "/touch",
        RouteServer::Response(200,
                              "<html><head><title>touch</title></head><body style='margin:0'>"
                              "<div style='position:fixed;inset:0;touch-action:none'></div><script>"
                              "window.downs = [];"
                              "addEventListener('pointerdown', e => downs.push(e.pointerType));"
                              "</script></body></html>"));
    ASSERT_NO_FATAL_FAILURE(openPage("/touch", "touch"));
    QWebEngineView *view = form->EdgeBrowser1->View();
    const auto pageDowns = [&] {
        return PageInput::Evaluate(view->page(), QStringLiteral("downs.join(',')"), 5000)
            .value_or(QStringLiteral("(no answer)"))
            .toString();
    };
    ASSERT_EQ(pageDowns().toStdString(), "");
    ASSERT_FALSE(form->CheckBox2->isChecked());

    QPointingDevice *finger = QTest::createTouchDevice();
    QPointingDevice pen(QStringLiteral("test pen"), 0x7e57, QInputDevice::DeviceType::Stylus,
                        QPointingDevice::PointerType::Pen,
                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1,
                        3);
    QWindow *window = form->windowHandle();
    const auto penAt = [&](QEvent::Type type, QWidget *widget) {
        const QPointF local = widget->mapTo(form.get(), QPointF(widget->rect().center()));
        const Qt::MouseButtons buttons
            = type == QEvent::TabletRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QTabletEvent event(type, &pen, local, form->mapToGlobal(local), 0.5, 0, 0, 0, 0, 0,
                           Qt::NoModifier, Qt::LeftButton, buttons);
        // As QtTest hands over its keys: sendEvent would mark the event as the program's own.
        QSpontaneKeyEvent::setSpontaneous(&event);
        QCoreApplication::instance()->notify(window, &event);
    };
    whileWaiting(
        [&] {
            const QPoint onPage = view->mapTo(form.get(), view->rect().center());
            QTest::touchEvent(window, finger).press(0, onPage, window);
            QTest::touchEvent(window, finger).release(0, onPage, window);
            penAt(QEvent::TabletPress, form->CheckBox2);
            penAt(QEvent::TabletRelease, form->CheckBox2);
        },
        [&] {
            EXPECT_EQ(pageDowns().toStdString(), "")
                << "the touch reached the page during the lookup";
            EXPECT_FALSE(form->CheckBox2->isChecked()) << "the pen ticked the box during it";
        });
    EXPECT_FALSE(form->FetchPageTitle(url("/quiet")));
    EXPECT_TRUE(gate.IsOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return pageDowns() == "touch"; }, PageTimeout))
        << pageDowns().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->CheckBox2->isChecked(); }, PageTimeout))
        << "the pen did not tick the box after the lookup";
    EXPECT_TRUE(errors.texts.isEmpty());
}

// A page's alert box opened during a lookup takes the user's keys at once, as any dialog's own
// loop does; only the window's input waits for the lookup.
TEST_F(MainWindowLookup, PageAlertDuringALookupAnswersKeysAtOnce)
{
    openPage();
    QWidget *alert = nullptr;
    bool alertGoneDuringLookup = false;
    whileWaiting(
        [&] {
            form->EdgeBrowser1->View()->page()->runJavaScript(
                QStringLiteral("setTimeout(() => alert('hello'), 0)"));
            auto *poll = new QTimer(form.get());
            poll->setInterval(10);
            QObject::connect(poll, &QTimer::timeout, form.get(), [&, poll] {
                alert = QApplication::activeModalWidget();
                // A person answers the box once it has the keyboard; a key sent before the
                // window manager has given it the focus goes to the main window.
                if (!alert || !alert->isActiveWindow())
                    return;
                poll->deleteLater();
                poll->stop();
                xdotool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                          QStringLiteral("Return") });
            });
            poll->start();
        },
        [&] {
            alertGoneDuringLookup = alert && !QApplication::activeModalWidget();
            // A box still open would keep the lookup's wait below it running for ever.
            if (QWidget *left = QApplication::activeModalWidget())
                left->close();
        },
        [&] { return alert && !QApplication::activeModalWidget(); });
    go(url("/slow"));
    EXPECT_NE(alert, nullptr) << "no alert box was shown";
    EXPECT_TRUE(alertGoneDuringLookup) << "the alert box did not take the key during the lookup";
    ASSERT_TRUE(waitForPage(url("/slow")));
    EXPECT_EQ(form->Caption(), "Fetched slow");
    EXPECT_TRUE(errors.texts.isEmpty());
}

TEST_F(MainWindowLookup, TitleChangeAndNewWindowDuringALookupAreHandledAfterItInOrder)
{
    for (const bool ticked : { false, true }) {
        SCOPED_TRACE(ticked ? "OpenNewWindow ticked" : "OpenNewWindow clear");
        form->CheckBox2->setChecked(ticked);
        openPage();
        QStringList log;
        QWebEngineView *popup = nullptr;
        const auto captions = QObject::connect(form.get(), &QWidget::windowTitleChanged,
                                               [&](const QString &t) { log << "caption " + t; });
        const auto urls = QObject::connect(form->EdgeBrowser1->View(), &QWebEngineView::urlChanged,
                                           [&](const QUrl &u) { log << "view " + u.path(); });
        const auto popups = QObject::connect(form->EdgeBrowser1, &TEdgeBrowser::PopupOpened,
                                             [&](QWebEngineView *v) {
                                                 popup = v;
                                                 log << "popup";
                                             });
        const int lookupsBefore = requestLog().count("page lookup");
        // A script is no user gesture: this page may open windows without one, so that the
        // request arrives while the lookup waits.
        QWebEnginePage *page = form->EdgeBrowser1->View()->page();
        page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
        // The engine may hand over a window request before a title change the same script made
        // earlier (Qt WebEngine 6.11 does, now and then), so the window is asked for only once
        // the title change has arrived: both then wait for the lookup in a known order.
        bool windowAsked = false;
        QMetaObject::Connection titled, asked;
        whileWaiting(
            [&] {
                titled = QObject::connect(
                    page, &QWebEnginePage::titleChanged, form.get(),
                    [page] { page->runJavaScript("window.open('/next');"); },
                    Qt::SingleShotConnection);
                asked = QObject::connect(
                    page, &QWebEnginePage::newWindowRequested, form.get(),
                    [&] { windowAsked = true; }, Qt::SingleShotConnection);
                page->runJavaScript("document.title = 'changed';");
            },
            [&] {
                EXPECT_EQ(log, QStringList {});
                EXPECT_EQ(requestLog().count("page lookup"), lookupsBefore);
            },
            [&] { return windowAsked; });
        go(url("/quiet"));
        if (ticked) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return popup && popup->url().path() == "/next"; },
                                        PageTimeout));
            EXPECT_EQ(log.mid(0, 3),
                      (QStringList { "caption Quillmoor", "caption Fetched page", "popup" }));
            EXPECT_EQ(viewUrl(), QUrl(url("/page")));
            popup->close();
        } else {
            ASSERT_TRUE(waitForPage(url("/next")));
            EXPECT_EQ(log.mid(0, 3),
                      (QStringList { "caption Quillmoor", "caption Fetched page", "view /next" }));
            EXPECT_EQ(popup, nullptr);
        }
        QObject::disconnect(titled);
        QObject::disconnect(asked);
        QObject::disconnect(captions);
        QObject::disconnect(urls);
        QObject::disconnect(popups);
        gate.Close();
    }
    EXPECT_TRUE(errors.texts.isEmpty());
}

TEST_F(MainWindowLookup, CaptionIsSetBeforeTheViewIsAskedToNavigate)
{
    QStringList captionsAtNavigation;
    QObject::connect(form->EdgeBrowser1, &TEdgeBrowser::Created, form.get(), [&] {
        QObject::connect(form->EdgeBrowser1->View(), &QWebEngineView::urlChanged,
                         [&](const QUrl &) { captionsAtNavigation << form->Caption(); });
    });
    whileWaiting([] {},
                 [&] {
                     EXPECT_TRUE(viewUrl().isEmpty());
                     EXPECT_EQ(form->ComboBox1->Text(), url("/slow"));
                     EXPECT_EQ(form->Caption(), "Quillmoor2022");
                 });
    go(url("/slow"));
    ASSERT_TRUE(waitForPage(url("/slow")));
    ASSERT_FALSE(captionsAtNavigation.isEmpty());
    EXPECT_EQ(captionsAtNavigation.first(), "Fetched slow");
    EXPECT_EQ(form->ComboBox1->Text(), url("/slow"));
}

TEST_F(MainWindowLookup, SecondGoDuringALookupWaitsForIt)
{
    QStringList log;
    QObject::connect(form.get(), &QWidget::windowTitleChanged,
                     [&](const QString &t) { log << "caption " + t; });
    QObject::connect(form->EdgeBrowser1, &TEdgeBrowser::Created, form.get(), [&] {
        QObject::connect(form->EdgeBrowser1->View(), &QWebEngineView::urlChanged,
                         [&](const QUrl &u) { log << "view " + u.path(); });
    });
    whileWaiting(
        [&] {
            form->ComboBox1->SetText(url("/two"));
            form->Button1->click();
        },
        [&] { EXPECT_EQ(requestLog(), QStringList {}) << "the second Go started"; });
    go(url("/slow"));
    ASSERT_TRUE(waitForPage(url("/two")));
    EXPECT_EQ(
        log.mid(0, 4),
        (QStringList { "caption Fetched slow", "view /slow", "caption Fetched two", "view /two" }));
    EXPECT_EQ(requestLog().mid(0, 2), (QStringList { "two lookup", "two view" }));
    EXPECT_TRUE(errors.texts.isEmpty());
}

// A close from the program's side (a stop signal or the end of the session closes the window
// this way) abandons the lookup at once: Go ends silently, before the server has answered.
TEST_F(MainWindowLookup, ClosingDuringALookupAbandonsItAtOnce)
{
    const QString caption = form->Caption();
    whileWaiting([&] { form->close(); });
    go(url("/slow"));
    expectAbandoned(caption);
    // The abandoned client makes no further request.
    EXPECT_THROW(form->FetchPageTitle(url("/page")), EAbort);
    EXPECT_EQ(requestLog(), QStringList {});
}

// A lookup asked for while another waits could only wait inside the first one's wait, which
// then never ends: it is refused at once, and the first one ends as it would have.
TEST_F(MainWindowLookup, LookupAskedForWhileAnotherWaitsIsRefusedAtOnce)
{
#ifndef QT_NO_DEBUG
    GTEST_SKIP() << "a nested lookup is a programming error: debug builds assert on it";
#endif
    bool refused = false;
    bool returned = false;
    bool answeredBeforeItReturned = false;
    whileWaiting([&] {
        try {
            form->FetchPageTitle(url("/page"));
        } catch (const EAbort &) {
            refused = true;
        }
        returned = true;
        answeredBeforeItReturned = gate.IsOpen();
    });
    // A nested wait would hold both for ever: the window's close ends them, and the test.
    bool rescued = false;
    QTimer::singleShot(15000, form.get(), [&] {
        if (!returned) {
            rescued = true;
            form->close();
        }
    });
    bool found = false;
    EXPECT_NO_THROW(found = form->FetchPageTitle(url("/slow")));
    EXPECT_FALSE(rescued) << "the second lookup waited until the window closed";
    EXPECT_TRUE(returned);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(answeredBeforeItReturned) << "the second lookup waited for the first";
    EXPECT_TRUE(found);
    EXPECT_EQ(form->Caption(), "Fetched slow");
    EXPECT_EQ(requestLog(), QStringList {}) << "the refused lookup sent a request";
}

// The window's close handled after the answer has come but before the lookup has seen it still
// abandons the lookup: nothing of the answer reaches the caption or the view of a closing window.
TEST_F(MainWindowLookup, CloseHandledJustBeforeTheAnswerIsSeenWins)
{
    const QString caption = form->Caption();
    whileWaiting([] {},
                 [&] {
                     // The answer is read and handed over while this thread is kept busy here,
                     // so the close below is handled before the lookup is told of the answer.
                     // (Loopback answers in well under a millisecond; the pause is generous.)
                     gate.Open();
                     std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                     form->close();
                 });
    go(url("/slow"));
    EXPECT_TRUE(form->ClosedDuringLookup());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->Caption(), caption) << "the answer reached the closing window's caption";
    EXPECT_TRUE(viewUrl().isEmpty()) << "the closing window's view was asked to open the page";
    EXPECT_TRUE(errors.texts.isEmpty());
}

// The window manager's close (Alt+F4, or the close button of openbox's frame) abandons the
// lookup at once, as a close from the program's side does.
class MainWindowLookupClose : public MainWindowLookup, public ::testing::WithParamInterface<bool>
{
};

TEST_P(MainWindowLookupClose, WindowManagerCloseDuringALookupAbandonsItAtOnce)
{
    const bool button = GetParam();
    const QString caption = form->Caption();
    // The window manager closes what it manages: wait until it has framed the window (on a
    // busy machine the window can be active before its frame is known). The native window's
    // margins, not the widget's frame geometry, which Qt updates only when the window moves.
    const auto titleHeight = [&] { return form->windowHandle()->frameMargins().top(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return titleHeight() > 8; }, PageTimeout))
        << "no frame from the window manager";
    whileWaiting([&] {
        const QString window = QString::number(form->winId());
        if (!button) {
            xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), window,
                      QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                      QStringLiteral("alt+F4") });
            return;
        }
        // Openbox puts its close button at the frame's top right corner.
        const QRect frame = form->windowHandle()->frameGeometry();
        xdotool({ QStringLiteral("mousemove"), QString::number(frame.right() - titleHeight() / 2),
                  QString::number(frame.top() + titleHeight() / 2), QStringLiteral("click"),
                  QStringLiteral("1") });
    });
    go(url("/slow"));
    expectAbandoned(caption);
}

INSTANTIATE_TEST_SUITE_P(Ways, MainWindowLookupClose, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "CloseButton" : "AltF4";
                         });

TEST_F(MainWindowLookup, HugeTitleGivesACaptionOfItsFirst4096Characters)
{
    QByteArray title;
    for (int i = 0; title.size() < 5 * 1024 * 1024; ++i)
        title += QByteArray::number(i % 10);
    server.Route("/huge", titled(title));
    ASSERT_TRUE(form->FetchPageTitle(url("/huge")));
    EXPECT_EQ(form->Caption().size(), MaxTitleLength);
    EXPECT_EQ(form->Caption(), QString::fromLatin1(title.left(MaxTitleLength)));
    EXPECT_EQ(form->windowTitle(), form->Caption());
}

// The start-up page's lookup begun before the window exists (as the start-up routine does with
// the address of its command line): the window's creation step takes it over.
class StartLookup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : { "start", "other" }) {
            server.Route(QByteArray("/") + name, [this, name](const QByteArray &head) {
                if (!isLookup(head))
                    return titled("Rendered");
                {
                    const std::lock_guard lock(logLock);
                    lookups << QString::fromLatin1(name);
                }
                if (gated) {
                    gate.Pass();
                    ++gatedAnswers;
                }
                return titled(QByteArray("Fetched ") + name);
            });
        }
        server.Route("/missing", [this](const QByteArray &) {
            const std::lock_guard lock(logLock);
            lookups << QStringLiteral("missing");
            return RouteServer::Response(404, "<title>Not here</title>");
        });
    }

    void TearDown() override
    {
        gate.Open();
        form.reset();
    }

    QString url(const char *path) const { return server.Url(QString::fromLatin1(path)); }

    // The window, made as the start-up routine makes it: the lookup of the early address is on
    // its way first, and the box holds the start address.
    void makeWindow(const QString &early, const QString &boxText)
    {
        auto client = std::make_unique<TIdHTTP>();
        PageLookup::Early begun = PageLookup::Begin(*client, early);
        form = std::make_unique<TForm1>(std::move(client), std::move(begun));
        form->ComboBox1->SetText(boxText);
    }

    QStringList lookupLog()
    {
        const std::lock_guard lock(logLock);
        return lookups;
    }

    RouteServer server;
    ServerGate gate;
    std::atomic<bool> gated { false };
    std::atomic<int> gatedAnswers { 0 }; // answers that waited at the gate (or timed out there)
    std::mutex logLock;
    QStringList lookups;
    ErrorLog errors;
    std::unique_ptr<TForm1> form;
};

// The creation step's Go on the early address takes the early answer, or shows its failure
// once, exactly as a Go that fetched it would; on another address it fetches that one after
// the early Get has ended, and the early answer is dropped.
TEST_F(StartLookup, CreationStepsGoTakesTheEarlyLookupOfItsAddress)
{
    struct Case
    {
        const char *early;
        const char *box;
        QStringList lookups;
        const char *caption;
        QStringList errorTexts;
    };
    const Case cases[] = {
        { "/start", "/start", { "start" }, "Fetched start", {} },
        { "/missing", "/missing", { "missing" }, "Quillmoor2022", { "HTTP/1.1 404 Not Found." } },
        { "/start", "/other", { "start", "other" }, "Fetched other", {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.early) + " then " + c.box);
        {
            const std::lock_guard lock(logLock);
            lookups.clear();
        }
        errors.texts.clear();
        makeWindow(url(c.early), url(c.box));
        // Before the window's event loop runs: the view has not yet retitled and looked up.
        TApplication::Instance()->Guard([&] { form->FormCreate(); });
        EXPECT_EQ(lookupLog(), c.lookups);
        EXPECT_EQ(form->Caption(), QString::fromLatin1(c.caption));
        EXPECT_EQ(errors.texts, c.errorTexts);
        form.reset();
    }
}

// Closed while the creation step waits for the early answer (a stop request at start-up): the
// wait ends at once, nothing reaches the caption, and nothing is shown.
TEST_F(StartLookup, CloseDuringTheEarlyLookupEndsTheCreationStepAtOnce)
{
    gated = true;
    makeWindow(url("/start"), url("/start"));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, form.get(), [&] {
        if (gate.Arrived() > 0)
            form->close();
    });
    poll.start(10);
    TApplication::Instance()->Guard([&] { form->FormCreate(); });
    EXPECT_EQ(gatedAnswers, 0) << "the creation step waited for the server's answer";
    EXPECT_TRUE(form->ClosedDuringLookup());
    EXPECT_EQ(form->Caption(), "Quillmoor2022");
    EXPECT_TRUE(errors.texts.isEmpty());
    EXPECT_EQ(lookupLog(), QStringList { "start" });
}

// A window taken down before it asked for the early answer does not wait for the server.
TEST_F(StartLookup, WindowGoneBeforeItsCreationStepEndsTheEarlyLookup)
{
    gated = true;
    makeWindow(url("/start"), url("/start"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Arrived() > 0; }, PageTimeout));
    QElapsedTimer clock;
    clock.start();
    form.reset();
    // The server holds its answer for 30 s.
    EXPECT_LT(clock.elapsed(), 10000) << "the window waited for the server's answer";
    EXPECT_EQ(gatedAnswers, 0);
}

} // namespace
