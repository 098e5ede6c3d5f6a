// The browser runtime inside the real main window: Ctrl+L reaches the address box without
// running Go, "open link in new window" follows CheckBox2, a link of another program's scheme
// starts it only after "Yes", and full screen hides the bars, says how to leave and gives the
// window back with its stay-on-top state and opacity.
#include "platform/TEdgeBrowser.h"
#include "platform/WindowStacking.h"
#include "support/PageInput.h"
#include "support/RouteServer.h"
#include "ui/AddressBox.h"
#include "ui/BrowserRuntime.h"
#include "ui/TApplication.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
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
        PageInput::ClickUntil(
            pageWidget(), QPoint(30, 20), Qt::RightButton,
            [] { return PageInput::VisibleMenu() != nullptr; }, Timeout);
        return PageInput::VisibleMenu();
    }

    void chooseOpenLinkInNewWindow(QMenu *menu)
    {
        QAction *action = view()->page()->action(QWebEnginePage::OpenLinkInNewWindow);
        ASSERT_TRUE(menu->actions().contains(action));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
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
