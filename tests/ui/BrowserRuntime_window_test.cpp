// The browser runtime inside the real main window: Ctrl+L reaches the address box without
// running Go, "open link in new window" follows CheckBox2, a link of another program's scheme
// starts it only after "Yes", the question names who asks for what while the page goes on
// drawing, and full screen hides the bars, says how to leave and gives the window back with its
// stay-on-top state and opacity.
#include "platform/TEdgeBrowser.h"
#include "platform/WindowStacking.h"
#include "support/PageInput.h"
#include "support/RouteServer.h"
#include "support/XInput.h"
#include "ui/AddressBox.h"
#include "ui/BrowserRuntime.h"
#include "ui/TApplication.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int Timeout = 20000;

const QByteArray StartPage = R"html(<html><head><title>Start</title>
<style>html, body { margin: 0; width: 100%; height: 100% } #link { position: absolute;
left: 10px; top: 10px; width: 120px; height: 30px; display: block }</style></head>
<script>let frames = 0; (function count() { ++frames; requestAnimationFrame(count) })()</script>
<body onclick="if (event.target.tagName !== 'A') document.documentElement.requestFullscreen()">
<a id="link" href="/second" target="_blank">second page</a>
<a id="other" href="x-qm-test:hello" style="position: absolute; left: 10px; top: 60px;
width: 120px; height: 30px; display: block">other program</a></body></html>)html";

// Stands in for the desktop: QDesktopServices hands it what would go to the scheme's program.
class DesktopStandIn : public QObject
{
    Q_OBJECT
public:
    DesktopStandIn() { QDesktopServices::setUrlHandler(QStringLiteral("x-qm-test"), this, "open"); }
    ~DesktopStandIn() override { QDesktopServices::unsetUrlHandler(QStringLiteral("x-qm-test")); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }
};

class BrowserRuntimeWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        home = new QTemporaryDir;
        qputenv("HOME", home->path().toUtf8());
        qputenv("XDG_DATA_HOME", (home->path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home->path() + "/config").toUtf8());
        qputenv("XDG_CACHE_HOME", (home->path() + "/cache").toUtf8());
    }
    static void TearDownTestSuite()
    {
        delete home;
        home = nullptr;
    }

    void SetUp() override
    {
        server.Route("/", RouteServer::Response(200, StartPage));
        server.Route("/second",
                     RouteServer::Response(200, "<html><head><title>Second</title></head></html>"));
        TApplication::Instance()->OnShowException
            = [this](const QString &, const QString &text) { errors << text; };
        form = std::make_unique<TForm1>(); // attaches the runtime itself
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->ComboBox1->SetText(server.Url("/"));
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return view() && view()->url() == QUrl(server.Url("/"))
                    && view()->title() == QStringLiteral("Start");
            },
            Timeout));
        ASSERT_TRUE(PageInput::WaitUntilPainted(view()->page(), Timeout));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void TearDown() override
    {
        form.reset();
        TApplication::Instance()->OnShowException = nullptr;
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }

    QWebEngineView *view() const { return form->EdgeBrowser1->View(); }
    QWidget *pageWidget() const { return view()->focusProxy() ? view()->focusProxy() : view(); }

    QMenu *openContextMenuOnLink()
    {
        // Through the window system, as the user's clicks come: a press sent straight to the
        // page's widget leaves a menu that newer engines close on the next click, untriggered.
        // Clicked again while no menu shows: a page may drop a click before its first frames.
        for (int attempt = 0; attempt < 5 && !PageInput::VisibleMenu(); ++attempt) {
            clickAt(pageWidget(), QPoint(30, 20), 3);
            (void)QTest::qWaitFor([] { return PageInput::VisibleMenu() != nullptr; }, 4000);
        }
        return PageInput::VisibleMenu();
    }

    void chooseOpenLinkInNewWindow(QMenu *menu)
    {
        QAction *action = view()->page()->action(QWebEnginePage::OpenLinkInNewWindow);
        ASSERT_TRUE(menu->actions().contains(action));
        clickAt(menu, menu->actionGeometry(action).center());
    }

    static QTemporaryDir *home;
    RouteServer server;
    QStringList errors;
    std::unique_ptr<TForm1> form;
};

QTemporaryDir *BrowserRuntimeWindow::home = nullptr;

TEST_F(BrowserRuntimeWindow, CtrlLSelectsTheAddressBoxWithoutRunningGo)
{
    view()->setFocus();
    QTest::keyClick(pageWidget(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(form->ComboBox1->hasFocus());
    ASSERT_NE(form->ComboBox1->lineEdit(), nullptr);
    EXPECT_EQ(form->ComboBox1->lineEdit()->selectedText(), server.Url("/"));
    QTest::qWait(300);
    EXPECT_EQ(view()->url(), QUrl(server.Url("/")));
    EXPECT_EQ(form->ComboBox1->Items(), QStringList());
}

TEST_F(BrowserRuntimeWindow, OpenLinkInNewWindowFollowsCheckBox2)
{
    // Clear: the link opens in the page area itself.
    QMenu *menu = openContextMenuOnLink();
    ASSERT_NE(menu, nullptr);
    qRegisterMetaType<QWebEngineView *>();
    QSignalSpy popups(form->EdgeBrowser1, &TEdgeBrowser::PopupOpened);
    chooseOpenLinkInNewWindow(menu);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return view()->url() == QUrl(server.Url("/second"))
                && view()->title() == QStringLiteral("Second");
        },
        Timeout));
    EXPECT_TRUE(popups.isEmpty());
    // A new entry, as for a link that asks for a new window: Back returns to the link's page.
    EXPECT_EQ(view()->history()->count(), 2);
    form->EdgeBrowser1->GoBack();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return view()->url() == QUrl(server.Url("/"))
                && view()->title() == QStringLiteral("Start");
        },
        Timeout));

    // Ticked: the view opens a window of its own, and the page area stays.
    form->EdgeBrowser1->Navigate(server.Url("/"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return view()->url() == QUrl(server.Url("/"))
                && view()->title() == QStringLiteral("Start");
        },
        Timeout));
    form->CheckBox2->setChecked(true);
    menu = openContextMenuOnLink();
    ASSERT_NE(menu, nullptr);
    chooseOpenLinkInNewWindow(menu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popups.isEmpty(); }, Timeout));
    auto *popup = popups.first().at(0).value<QWebEngineView *>();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return popup->url() == QUrl(server.Url("/second")); }, Timeout));
    EXPECT_EQ(view()->url(), QUrl(server.Url("/")));
    popup->close();
}

TEST_F(BrowserRuntimeWindow, ALinkForANewWindowOpensInPlaceAndBackReturns)
{
    int requests = 0;
    QObject::connect(form->EdgeBrowser1, &TEdgeBrowser::OnNewWindowRequested, form.get(),
                     [&](NewWindowRequest &) { ++requests; });
    ASSERT_TRUE(PageInput::ClickUntil(
        pageWidget(), QPoint(30, 20), Qt::LeftButton, [&] { return requests > 0; }, Timeout));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view()->title() == QStringLiteral("Second"); }, Timeout));
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(view()->url(), QUrl(server.Url("/second")));
    form->EdgeBrowser1->GoBack();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return view()->title() == QStringLiteral("Start")
                && view()->url() == QUrl(server.Url("/"));
        },
        Timeout))
        << view()->url().toString().toStdString();
}

QMessageBox *openQuestion()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget);
            box && box->isVisible() && box->objectName() == "OtherProgramQuestion")
            return box;
    return nullptr;
}

// Stands in for the desktop's xdg-mime, first in PATH while it lives: it notes its own process
// and a child's, sleeps as told, then names `answer`'s desktop entry (in the test's data home).
class SlowDesktopTool
{
public:
    SlowDesktopTool(const QString &dataHome, int seconds)
    {
        const QString script = QStringLiteral("#!/bin/sh\n"
                                              "trap '' TERM HUP INT\n"
                                              "echo $$ > '%1/tool'\n"
                                              "sleep %2 &\n"
                                              "echo $! > '%1/child'\n"
                                              "wait\n"
                                              "echo fake-remote.desktop\n")
                                   .arg(bin_.path())
                                   .arg(seconds);
        QFile tool(bin_.filePath(QStringLiteral("xdg-mime")));
        EXPECT_TRUE(tool.open(QIODevice::WriteOnly));
        tool.write(script.toUtf8());
        tool.close();
        tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                            | QFileDevice::ExeOwner);
        QDir().mkpath(dataHome + QStringLiteral("/applications"));
        QFile entry(dataHome + QStringLiteral("/applications/fake-remote.desktop"));
        EXPECT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Fake Remote\nExec=true %u\n");
        qputenv("PATH", (bin_.path() + u':' + QString::fromLocal8Bit(path_)).toLocal8Bit());
    }
    ~SlowDesktopTool() { qputenv("PATH", path_); }

    // Whether the tool and its child have both ended (a zombie has ended too).
    bool Gone() const
    {
        for (const char *name : { "tool", "child" }) {
            QFile note(bin_.filePath(QString::fromLatin1(name)));
            if (!note.open(QIODevice::ReadOnly))
                return false; // not even started
            QFile stat(QStringLiteral("/proc/%1/stat").arg(note.readAll().trimmed()));
            if (stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z "))
                return false;
        }
        return true;
    }

private:
    QTemporaryDir bin_;
    QByteArray path_ = qgetenv("PATH");
};

// The longest the window's event loop went without running a 20 ms timer, while it lives.
class LoopGaps
{
public:
    LoopGaps()
    {
        ticks_.setInterval(20);
        QObject::connect(&ticks_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, since_.restart()); });
        since_.start();
        ticks_.start();
    }
    qint64 Longest() const { return std::max(longest_, since_.elapsed()); }

private:
    QTimer ticks_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

TEST_F(BrowserRuntimeWindow, AnotherProgramsLinkStartsItOnlyAfterYes)
{
    DesktopStandIn desktop;
    const auto clickTheLink = [&] {
        return PageInput::ClickUntil(
            pageWidget(), QPoint(30, 70), Qt::LeftButton, [] { return openQuestion() != nullptr; },
            Timeout);
    };
    // Each answer as the window system delivers it to the box.
    const struct
    {
        const char *name;
        std::function<void(QMessageBox *)> answer;
        int opened;
    } answers[] = {
        { "No",
          [](QMessageBox *box) {
              QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {},
                                box->button(QMessageBox::No)->mapTo(box, QPoint(5, 5)));
          },
          0 },
        { "Enter on the default button",
          [](QMessageBox *box) { QTest::keyClick(box->windowHandle(), Qt::Key_Return); }, 0 },
        { "Escape", [](QMessageBox *box) { QTest::keyClick(box->windowHandle(), Qt::Key_Escape); },
          0 },
        { "closed", [](QMessageBox *box) { box->close(); }, 0 },
        { "Yes",
          [](QMessageBox *box) {
              // Offered once the question names the program.
              ASSERT_TRUE(QTest::qWaitFor(
                  [&] { return box->button(QMessageBox::Yes)->isEnabled(); }, Timeout));
              QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {},
                                box->button(QMessageBox::Yes)->mapTo(box, QPoint(5, 5)));
          },
          1 },
    };
    for (const auto &c : answers) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(clickTheLink()) << "started unasked: " << desktop.opened.size();
        QMessageBox *box = openQuestion();
        EXPECT_TRUE(box->text().contains(QStringLiteral("x-qm-test:")))
            << box->text().toStdString();
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        EXPECT_TRUE(desktop.opened.isEmpty()); // nothing starts while the question is open
        c.answer(box);
        ASSERT_TRUE(QTest::qWaitFor([] { return openQuestion() == nullptr; }, Timeout));
        QTest::qWait(300);
        EXPECT_EQ(desktop.opened.size(), c.opened);
        EXPECT_EQ(view()->url(), QUrl(server.Url("/")));
        ASSERT_TRUE(PageInput::WaitUntilPainted(view()->page(), Timeout));
    }
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened.front(), QUrl(QStringLiteral("x-qm-test:hello")));

    // Asked for by the page on its own, without a click: no question, nothing starts.
    view()->page()->runJavaScript(QStringLiteral("location.href = 'x-qm-test:unasked'"));
    QTest::qWait(1000);
    EXPECT_EQ(openQuestion(), nullptr);
    EXPECT_EQ(desktop.opened.size(), 1);
}

// The click as the window system delivers it, on the page's other-program link.
void clickOtherLink(QWidget *page)
{
    const QPoint at = page->mapToGlobal(QPoint(30, 70));
    xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
              QStringLiteral("click"), QStringLiteral("1") });
}

TEST_F(BrowserRuntimeWindow, TheQuestionNamesWhoAsksAndForWhatWhileThePageGoesOnDrawing)
{
    DesktopStandIn desktop;
    const SlowDesktopTool tool(home->path() + QStringLiteral("/data"), 2);
    const auto frames = [&] {
        const auto count = PageInput::Evaluate(view()->page(), QStringLiteral("frames"), Timeout);
        EXPECT_TRUE(count.has_value());
        return count.value_or(-1).toInt();
    };
    const LoopGaps gaps;
    clickOtherLink(pageWidget());
    // The box is there before the desktop has named the program, and says who asks for what.
    QElapsedTimer clicked;
    clicked.start();
    ASSERT_TRUE(QTest::qWaitFor([] { return openQuestion() != nullptr; }, Timeout));
    QMessageBox *box = openQuestion();
    EXPECT_LT(clicked.elapsed(), 1500) << "the box waited for the desktop's tool";
    const QString asking = box->text();
    EXPECT_TRUE(asking.contains(QStringLiteral("127.0.0.1"))) << asking.toStdString();
    EXPECT_TRUE(asking.contains(QStringLiteral("x-qm-test:hello"))) << asking.toStdString();
    EXPECT_TRUE(asking.contains(QStringLiteral("確認しています"))) << asking.toStdString();
    EXPECT_FALSE(box->button(QMessageBox::Yes)->isEnabled()) << "yes before the program is known";
    const int framesAsked = frames();

    // Meanwhile the page draws and the window answers; then the name fills in.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return openQuestion() && openQuestion()->text().contains(u"「\u2066Fake Remote"); },
        Timeout))
        << (openQuestion() ? openQuestion()->text().toStdString() : "closed");
    EXPECT_GT(frames(), framesAsked + 10) << "the page stopped drawing";
    EXPECT_LT(gaps.Longest(), 1000) << "the window's thread was held";
    EXPECT_TRUE(box->text().contains(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(box->button(QMessageBox::Yes)->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return tool.Gone(); }, Timeout));
    xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    ASSERT_TRUE(QTest::qWaitFor([] { return openQuestion() == nullptr; }, Timeout));
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(BrowserRuntimeWindow, ADesktopToolThatHangsIsStoppedWithWhatItStarted)
{
    DesktopStandIn desktop;
    const SlowDesktopTool tool(home->path() + QStringLiteral("/data"), 60);
    // Given up on after its time, with all it started: the question names a program of the
    // desktop and can be answered.
    clickOtherLink(pageWidget());
    ASSERT_TRUE(QTest::qWaitFor([] { return openQuestion() != nullptr; }, Timeout));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return openQuestion()->button(QMessageBox::Yes)->isEnabled(); }, Timeout));
    EXPECT_TRUE(openQuestion()->text().contains(u"「\u2066デスクトップのプログラム"))
        << openQuestion()->text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tool.Gone(); }, 2000));
    xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    ASSERT_TRUE(QTest::qWaitFor([] { return openQuestion() == nullptr; }, Timeout));

    // Answered before the desktop has: the tool is stopped at once, and nothing waits for it.
    const SlowDesktopTool again(home->path() + QStringLiteral("/data"), 60);
    const LoopGaps gaps;
    clickOtherLink(pageWidget());
    ASSERT_TRUE(QTest::qWaitFor([] { return openQuestion() != nullptr; }, Timeout));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(openQuestion()));
    QTest::qWait(300); // the tool has started
    xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    ASSERT_TRUE(QTest::qWaitFor([] { return openQuestion() == nullptr; }, Timeout));
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.Gone(); }, 1000));
    EXPECT_LT(gaps.Longest(), 1000);
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(BrowserRuntimeWindow, FullScreenHidesTheBarsAndEscapeGivesTheWindowBack)
{
    form->setWindowOpacity(0.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return WindowStacking::StaysOnTop(form.get()); }, Timeout));
    const QRect before = form->geometry();

    ASSERT_TRUE(PageInput::ClickUntil(
        pageWidget(), QPoint(300, 150), Qt::LeftButton, [&] { return form->isFullScreen(); },
        Timeout));
    const QRect screen = form->screen()->geometry();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isFullScreen() && form->geometry() == screen; },
                                Timeout));
    EXPECT_TRUE(form->Panel1->isHidden());
    EXPECT_TRUE(form->Panel2->isHidden());
    EXPECT_EQ(view()->size(), screen.size());
    // The window stays above others, and says over the page whose it is and how to leave.
    EXPECT_TRUE(WindowStacking::StaysOnTop(form.get()));
    auto *notice = view()->findChild<QLabel *>(QStringLiteral("FullScreenNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(),
              QStringLiteral("127.0.0.1 が全画面表示になりました\n"
                             "全画面表示を終了するには Esc キーを押してください"));
    EXPECT_TRUE(view()->rect().contains(notice->geometry()));
    EXPECT_LT(notice->y(), view()->height() / 4);
    // It goes by itself after a few seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notice->isVisible(); }, Timeout));

    view()->setFocus();
    QTest::keyClick(pageWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isFullScreen() && form->geometry() == before; },
                                Timeout));
    EXPECT_FALSE(form->Panel1->isHidden());
    EXPECT_FALSE(form->Panel2->isHidden());
    EXPECT_TRUE(QTest::qWaitFor([&] { return WindowStacking::StaysOnTop(form.get()); }, Timeout));
    EXPECT_NEAR(form->windowOpacity(), 0.5, 0.01);
}

} // namespace

#include "BrowserRuntime_window_test.moc"
