// The main window on the real web view: its controls as designed, Go / back / forward /
// reload / home, completion from the bookmarks, and the caption, against pages served on
// loopback.
#include "core/AddressRules.h"
#include "platform/TEdgeBrowser.h"
#include "platform/WindowOpacity.h"
#include "platform/WindowStacking.h"
#include "support/MainWindowFixture.h"
#include "support/RouteServer.h"
#include "ui/AddressBox.h"
#include "ui/TApplication.h"
#include "ui/TTrackBar.h"
#include "ui/Unit1.h"
#include "ui/uTToastMessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QPlatformSurfaceEvent>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Counts the platform window being destroyed and made anew under the same QWindow.
class WindowEventCounter : public QObject
{
public:
    // The count is borrowed, not owned, so the caller's variable has to live as long as the filter
    // may still receive events.
    explicit WindowEventCounter(int *count) : count_(count) { }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A platform surface event is sent for creation as well as for destruction. Counting just
        // the destruction makes one rebuild of the window add 1 rather than 2. The type is tested
        // first because the cast is valid for this event type alone.
        if (event->type() == QEvent::PlatformSurface
            && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
                == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
            ++*count_;
        // False lets the event go on to the window, so watching does not change what is being
        // watched.
        return false;
    }

private:
    int *count_;
};

// One expected control. The strings are UTF-8 and are decoded with fromUtf8 before comparison. A
// null caption means there is no caption to check, while an empty hint is still checked and means
// the tooltip must be empty.
struct ControlCase
{
    const char *name;
    const char *parent;
    // In the parent's coordinates, as QWidget::geometry reports it, so a button's place is counted
    // from the corner of its panel and not of the form.
    QRect geometry;
    const char *caption;
    const char *hint;
};

// The three rows whose parent is Form1 stack without gaps: 51 for the top bar, 341 for the page
// and 24 for the bottom bar give the form's height of 416. A change to one of these heights needs
// the others, and the size checked in the test, to follow.
const ControlCase controlCases[] = {
    { "Button2", "Panel1", { 6, 9, 34, 34 }, "←", "戻る" },
    { "Button3", "Panel1", { 40, 9, 34, 34 }, "→", "進む" },
    { "Button7", "Panel1", { 75, 9, 34, 34 }, "R", "リロード" },
    { "ComboBox1", "Panel1", { 115, 19, 458, 24 }, nullptr, "" },
    { "Button1", "Panel1", { 579, 11, 34, 34 }, "S", "検索" },
    { "Button4", "Panel1", { 613, 11, 34, 34 }, "B", "BookMark" },
    { "Button5", "Panel1", { 647, 11, 34, 34 }, "D", "選択したBookMarkを削除" },
    { "Button6", "Panel1", { 682, 11, 34, 34 }, "H", "Google" },
    { "CheckBox1", "Panel2", { 12, 5, 97, 17 }, "最前面表示", "Form最前面表示" },
    { "CheckBox2",
      "Panel2",
      { 115, 6, 127, 17 },
      "OpenNewWindow",
      "「全てこのブラウザで開く」を解除する場合はチェックして下さい。" },
    { "TrackBar1",
      "Panel2",
      { 242, 3, 103, 45 },
      nullptr,
      "左にスライドすると透明度を調整できます" },
    { "Panel1", "Form1", { 0, 0, 721, 51 }, nullptr, "" },
    { "EdgeBrowser1", "Form1", { 0, 51, 721, 341 }, nullptr, "" },
    { "Panel2", "Form1", { 0, 392, 721, 24 }, nullptr, "" },
};

TEST_F(MainWindow, ControlsStandWhereDesignedWithTheirCaptionsAndHints)
{
    EXPECT_EQ(form->size(), QSize(721, 416));
    EXPECT_EQ(form->Caption(), QStringLiteral("Quillmoor2022"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quillmoor2022"));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    for (const ControlCase &c : controlCases) {
        // Adds the control's name to failures inside the loop, which would otherwise all point at
        // the same lines.
        SCOPED_TRACE(c.name);
        auto *control = form->findChild<QWidget *>(QString::fromUtf8(c.name));
        // Stops the test here, as the pointer is dereferenced by the checks that follow.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parentWidget()->objectName(), QString::fromUtf8(c.parent));
        EXPECT_EQ(control->geometry(), c.geometry);
        EXPECT_EQ(control->toolTip(), QString::fromUtf8(c.hint));
        if (!QString::fromUtf8(c.hint).isEmpty())
            EXPECT_EQ(control->toolTipDuration(), 2500);
        // Captions are read through QAbstractButton, which covers push buttons and check boxes
        // alike. A row that gives a caption to some other kind of widget fails outright instead of
        // being skipped unnoticed.
        if (c.caption) {
            if (auto *button = qobject_cast<QAbstractButton *>(control))
                EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
            else
                ADD_FAILURE() << "no caption on " << c.name;
        }
    }
    EXPECT_EQ(form->ComboBox1->Text(), HomeAddress);
    EXPECT_TRUE(form->ComboBox1->Items().isEmpty());
    EXPECT_TRUE(form->CheckBox1->isChecked());
    EXPECT_FALSE(form->CheckBox2->isChecked());
    // The slider's position is used directly as the window's alpha value, so a minimum of 50 keeps
    // the window from being faded out completely.
    EXPECT_EQ(form->TrackBar1->minimum(), 50);
    EXPECT_EQ(form->TrackBar1->maximum(), 255);
    EXPECT_EQ(form->TrackBar1->value(), 255);
    // QFont reports -1 here for a font sized in points, so these checks also hold the fonts to
    // pixel sizes.
    EXPECT_EQ(form->Button2->font().pixelSize(), 19);
    EXPECT_TRUE(form->Button2->font().bold());
    EXPECT_EQ(form->ComboBox1->font().pixelSize(), 13);
    EXPECT_EQ(form->Button1->font().pixelSize(), 11);
}

TEST_F(MainWindow, TabOrderRunsThroughTheTopBarThenTheBottomBarThenThePage)
{
    // The walk starts on ComboBox1, which is therefore the first stop and is not listed. CheckBox2
    // comes after TrackBar1 although it stands to the left of it.
    const QList<QWidget *> expected
        = { form->Button1,   form->Button2,   form->Button3,     form->Button4,
            form->Button5,   form->Button6,   form->Button7,     form->CheckBox1,
            form->TrackBar1, form->CheckBox2, form->EdgeBrowser1 };
    // Widgets inside a control (the box's line edit) and those that never take focus are
    // not stops of their own.
    QWidget *w = form->ComboBox1;
    for (QWidget *next : expected) {
        QWidget *previous = w;
        // Moves at least one step, then passes over widgets that take no focus and those inside
        // the control reached last. It ends on the expected control or on the first other real
        // stop, so a wrong order shows up as a name mismatch below.
        do
            w = w->nextInFocusChain();
        while (w != next && (w->focusPolicy() == Qt::NoFocus || previous->isAncestorOf(w)));
        ASSERT_EQ(w->objectName(), next->objectName()) << w->metaObject()->className();
    }
}

TEST_F(MainWindow, CaptionShowsAnyTitleAsPlainText)
{
    // Texts that a title could be altered by: "[*]" is Qt's placeholder for the modified mark in
    // window titles, and the others try entities and ampersands, markup, a right-to-left override,
    // great length and emptiness.
    const QString captions[] = {
        QStringLiteral("[*]"),         QStringLiteral("Tom &amp; Jerry & co"),
        QStringLiteral("<b>bold</b>"), QStringLiteral("\u202Egnp.exe"),
        QString(100000, u'x'),         QString(),
    };
    for (const QString &caption : captions) {
        form->SetCaption(caption);
        EXPECT_EQ(form->Caption(), caption);
        // What the window system is given to show.
        EXPECT_EQ(form->windowHandle()->title(), caption) << caption.left(20).toStdString();
    }
}

TEST_F(MainWindow, StayOnTopBoxSwitchesTheLiveWindowAndTouchesNothingElse)
{
    // A value that differs from the starting address, so that a reset of the box during the switch
    // would be noticed.
    form->ComboBox1->SetText(QStringLiteral("typed text"));
    // Changing window flags through QWidget hides the window and can replace the native one. The
    // id, visibility and position are compared after each click to show that the switch happens on
    // the same live window.
    const WId id = form->winId();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return WindowStacking::StaysOnTop(form.get()); }, PageTimeout));
    const QPoint place = form->frameGeometry().topLeft();

    // The box starts ticked, so the first click clears it and the second ticks it again.
    for (bool ticked : { false, true }) {
        QTest::mouseClick(form->CheckBox1, Qt::LeftButton);
        ASSERT_EQ(form->CheckBox1->isChecked(), ticked);
        // The window system applies the change in its own time, so the state is polled while
        // events are processed.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return WindowStacking::StaysOnTop(form.get()) == ticked; }, PageTimeout));
        EXPECT_EQ(form->winId(), id);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->frameGeometry().topLeft(), place);
        EXPECT_EQ(form->ComboBox1->Text(), QStringLiteral("typed text"));
        EXPECT_EQ(WindowOpacity::AlphaBlendValue(form.get()), 255);
    }
}

TEST_F(MainWindow, SliderSetsTheOpacityAndShowsItsTravelInTheTooltip)
{
    form->TrackBar1->setFocus();
    struct Step
    {
        Qt::Key key;
        int position;
        const char *tooltip;
    };
    // The steps build on each other: Home goes to 50, Right adds 1, Page Up adds 2 and End goes to
    // 255. The tooltip is the share of the travel from 50 to 255, which is 205 long: 51 gives
    // 1/205, about 0.49, shown as 0%, and 53 gives 3/205, about 1.46, shown as 1%.
    const Step steps[] = { { Qt::Key_Home, 50, "0%" },
                           { Qt::Key_Right, 51, "0%" },
                           { Qt::Key_PageUp, 53, "1%" },
                           { Qt::Key_End, 255, "100%" } };
    for (const Step &step : steps) {
        QTest::keyClick(form->TrackBar1, step.key);
        EXPECT_EQ(form->TrackBar1->value(), step.position);
        EXPECT_EQ(WindowOpacity::AlphaBlendValue(form.get()), step.position);
        EXPECT_EQ(form->TrackBar1->toolTip(), QString::fromLatin1(step.tooltip));
    }
    // Fading the window must leave its place above other windows, and the box that shows it, as
    // they were.
    EXPECT_TRUE(form->CheckBox1->isChecked());
    EXPECT_TRUE(WindowStacking::StaysOnTop(form.get()));
}

TEST_F(MainWindow, NoticePanelsShowTheirOwnColoursInTheWindow)
{
    TToastMessage toast(form.get());
    toast.Toast(tpSuccess, QStringLiteral("Succes"), QStringLiteral("登録しました"));
    // Reads a pixel of the panel as painted, not a colour property. A missing panel yields an
    // invalid colour, which fails the comparison instead of crashing on a null pointer.
    const auto colourOf = [&](const char *name) {
        auto *panel = form->findChild<QWidget *>(QString::fromLatin1(name));
        return panel ? panel->grab().toImage().pixelColor(2, 25) : QColor();
    };
    EXPECT_EQ(colourOf("PanelLine"), QColor(71, 215, 100));
    EXPECT_EQ(colourOf("PanelMessage"), QColor(Qt::white));
}

TEST_F(MainWindow, ResizingKeepsTheBarsAndTheirControlsInPlace)
{
    // The new height leaves 600 - 51 - 24 = 525 for the page, which puts the bottom bar at 51 +
    // 525 = 576. The width is less than Button6's left edge at 682, so the last checks show that
    // controls keep their place even when the bar no longer reaches them.
    form->resize(500, 600);
    QTest::qWait(50);
    EXPECT_EQ(form->Panel1->geometry(), QRect(0, 0, 500, 51));
    EXPECT_EQ(form->Panel2->geometry(), QRect(0, 576, 500, 24));
    EXPECT_EQ(form->EdgeBrowser1->geometry(), QRect(0, 51, 500, 525));
    EXPECT_EQ(form->Button6->geometry(), QRect(682, 11, 34, 34));
    EXPECT_EQ(form->TrackBar1->geometry(), QRect(242, 3, 103, 45));
}

TEST_F(MainWindow, GoOnSearchWordsOpensTheEncodedSearchAddress)
{
    watchLoading();
    go(QStringLiteral("東京 天気"));
    // Each Japanese character becomes the three percent-encoded bytes of its UTF-8 form, and the
    // space between the words becomes a plus sign.
    const QUrl expected(SearchPrefix + QStringLiteral("%E6%9D%B1%E4%BA%AC+%E5%A4%A9%E6%B0%97"));
    // Waits for the view's address and not for a finished page, as the test serves no page of its
    // own for the search.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewUrl() == expected; }, PageTimeout))
        << viewUrl().toString().toStdString();
    EXPECT_EQ(form->Caption(), QStringLiteral("Quillmoor2022")); // no title lookup for words
    EXPECT_TRUE(errors.texts.isEmpty());
}

TEST_F(MainWindow, TheViewAppearsInTheLiveWindowWithoutRecreatingIt)
{
    RouteServer server;
    server.Route("/titled", RouteServer::Response(200, "<title>T</title>"));
    watchLoading();
    const WId id = form->winId();
    int recreations = 0;
    // Comparing ids before and after would miss a window that was destroyed and came back with the
    // same id, so the destructions are counted as well.
    WindowEventCounter counter(&recreations);
    // Surface events are delivered to the QWindow and not to the widget, so the filter goes on the
    // window handle.
    form->windowHandle()->installEventFilter(&counter);
    go(server.Url(QStringLiteral("/titled")));
    // Kept in a variable so that the filter is taken off whether or not the page loaded; asserting
    // here would leave the test first.
    const bool loaded = waitForPage(server.Url(QStringLiteral("/titled")));
    form->windowHandle()->removeEventFilter(&counter);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(form->winId(), id);
    EXPECT_EQ(form->windowHandle()->winId(), id);
    EXPECT_EQ(recreations, 0);
}

TEST_F(MainWindow, GoOnATitledAddressShowsTheTitleAndOpensIt)
{
    RouteServer server;
    server.Route("/titled", RouteServer::Response(200, "<html><title>Local page</title>hello"));
    watchLoading();
    go(server.Url(QStringLiteral("/titled")));
    // Checked without waiting: the title lookup has finished by the time go returns, whereas the
    // page in the view has to be waited for.
    EXPECT_EQ(form->Caption(), QStringLiteral("Local page"));
    ASSERT_TRUE(waitForPage(server.Url(QStringLiteral("/titled"))));
    EXPECT_TRUE(errors.texts.isEmpty());
}

TEST_F(MainWindow, GoOnAnUntitledAddressShowsTheNameAndLeavesTheViewAlone)
{
    RouteServer server;
    // A first page is opened so that the view holds an address that a wrong navigation would
    // replace.
    server.Route("/titled", RouteServer::Response(200, "<title>First</title>"));
    server.Route("/plain", RouteServer::Response(200, "no title here"));
    watchLoading();
    go(server.Url(QStringLiteral("/titled")));
    ASSERT_TRUE(waitForPage(server.Url(QStringLiteral("/titled"))));

    go(server.Url(QStringLiteral("/plain")));
    // The fallback name has no year, unlike the caption the form starts with, so this also proves
    // that the lookup ran and set it.
    EXPECT_EQ(form->Caption(), QStringLiteral("Quillmoor"));
    // A navigation would start later and there is no event for one that does not happen, so time
    // is allowed for it before the address is checked.
    QTest::qWait(500);
    EXPECT_EQ(viewUrl(), QUrl(server.Url(QStringLiteral("/titled"))));
}

TEST_F(MainWindow, AFailedFetchIsShownOnceAndChangesNothing)
{
    RouteServer server;
    // The error page has a title of its own, so the unchanged caption below shows that the body of
    // a failed reply is not used.
    server.Route("/gone", RouteServer::Response(404, "<title>Missing</title>", {}, "text/html"));
    go(server.Url(QStringLiteral("/gone")));
    // Also guards the front() calls below, which need a non-empty list.
    ASSERT_EQ(errors.texts.size(), 1);
    EXPECT_EQ(errors.captions.front(), TApplication::Instance()->Title());
    EXPECT_EQ(errors.texts.front(), QStringLiteral("HTTP/1.1 404 Not Found."));
    EXPECT_EQ(form->Caption(), QStringLiteral("Quillmoor2022"));
    // The view may have been prepared while the lookup waited, but was never asked to open it.
    EXPECT_TRUE(viewUrl().isEmpty()) << viewUrl().toString().toStdString();
}

TEST_F(MainWindow, WordsBeforeAnAddressFailWithUnknownProtocol)
{
    // The text is taken for an address because it contains one, and so ends in an error, not in a
    // search as plain words do. The .invalid domain is reserved and never resolves.
    go(QStringLiteral("see https://example.invalid"));
    ASSERT_EQ(errors.texts.size(), 1);
    EXPECT_EQ(errors.texts.front(), QStringLiteral("プロトコルが不明です."));
    // The view may have been prepared while the lookup waited, but was never asked to open it.
    EXPECT_TRUE(viewUrl().isEmpty()) << viewUrl().toString().toStdString();
}

TEST_F(MainWindow, BackForwardReloadAndHomeActOnTheView)
{
    RouteServer server;
    int reloads = 0;
    server.Route("/a", RouteServer::Response(200, "<title>A</title>"));
    server.Route("/b", [&](const QByteArray &head) {
        // Go fetches an address for its title as well as opening it in the view. The lookup names
        // itself "Indy Library" in its request head, and leaving it out makes the count stand for
        // the view's own requests.
        if (!head.contains("Indy Library"))
            ++reloads;
        return RouteServer::Response(200, "<title>B</title>");
    });
    watchLoading();

    // Before the view exists these do nothing and report nothing.
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    QTest::mouseClick(form->Button7, Qt::LeftButton);
    // The clicks must not have created the view either; it comes into being with the first
    // navigation.
    EXPECT_EQ(form->EdgeBrowser1->View(), nullptr);

    const QString a = server.Url(QStringLiteral("/a"));
    const QString b = server.Url(QStringLiteral("/b"));
    go(a);
    ASSERT_TRUE(waitForPage(a));
    go(b);
    ASSERT_TRUE(waitForPage(b));
    // One Go on the page reaches the server for both the lookup and the view, yet counts once.
    EXPECT_EQ(reloads, 1);

    QTest::mouseClick(form->Button2, Qt::LeftButton);
    ASSERT_TRUE(waitForPage(a));
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    ASSERT_TRUE(waitForPage(b));
    QTest::mouseClick(form->Button7, Qt::LeftButton);
    // A reload keeps the same address, so it is recognised by the second request arriving at the
    // server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reloads == 2; }, PageTimeout));

    QTest::mouseClick(form->Button6, Qt::LeftButton);
    // Comparing hosts alone allows the home page to answer with a different path or query.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return viewUrl().host() == QUrl(HomeAddress).host(); }, PageTimeout));
    EXPECT_TRUE(errors.texts.isEmpty());
}

TEST_F(MainWindow, TypingTheStartOfABookmarkRunsGoOnIt)
{
    RouteServer server;
    server.Route("/alphabookmark", RouteServer::Response(200, "<title>Alpha</title>"));
    watchLoading();
    const QString bookmark = server.Url(QStringLiteral("/alphabookmark"));
    // The list has to be filled before typing, since the completion draws on these items.
    form->ComboBox1->SetItems({ bookmark });
    form->activateWindow();
    form->ComboBox1->setFocus();
    // Focus arrives once the window system has activated the window, and until then the keys below
    // would have no widget to go to.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == form->ComboBox1; }));
    // Selects the address already in the box, so that the typed text replaces it instead of being
    // added to it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    const QString typed = bookmark.chopped(QStringLiteral("habookmark").size()); // ".../alp"
    QTest::keyClicks(QApplication::focusWidget(), typed);
    // No Enter and no button click was sent: the completed text, the selected item and the
    // looked-up caption all result from typing alone.
    EXPECT_EQ(form->ComboBox1->Text(), bookmark);
    EXPECT_EQ(form->ComboBox1->ItemIndex(), 0);
    EXPECT_EQ(form->Caption(), QStringLiteral("Alpha"));
    ASSERT_TRUE(waitForPage(bookmark));
    EXPECT_TRUE(errors.texts.isEmpty()) << errors.texts.join(u'|').toStdString();
}

// A window property as the window manager reads it: xprop's value, unquoted; "(none)" when
// the window has no such property.
QString nativeProperty(WId window, const char *name)
{
    // A separate process asks the X server itself, so the result is what is stored on the window
    // and not Qt's own copy of the title.
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                { QStringLiteral("-id"), QString::number(window), QStringLiteral("-notype"),
                  QString::fromLatin1(name) });
    // Returned as a text that matches none of the expected titles, so a missing or stuck xprop
    // fails the comparison.
    if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0)
        return QStringLiteral("(xprop failed)");
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    // The first equals sign separates name and value, so one inside the title stays part of it.
    // For an absent property xprop prints a line without one.
    const qsizetype equals = out.indexOf(u'=');
    if (equals < 0)
        return QStringLiteral("(none)");
    QString value = out.mid(equals + 1).trimmed();
    // The output WM_NAME = "Page" leaves "Page" in quotes, and this strips it to Page. The length
    // test keeps a lone quote mark from being counted as both the opening and the closing one.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

TEST_F(MainWindow, AnEmptyCaptionLeavesTheWindowWithoutAName)
{
    // Reads both the UTF-8 name used by current window managers and the older WM_NAME, because a
    // title left behind in either could still be displayed.
    const auto nameOf = [](QWidget *window) {
        return QStringList { nativeProperty(window->winId(), "_NET_WM_NAME"),
                             nativeProperty(window->winId(), "WM_NAME") };
    };
    // Two properties that are present but hold nothing. An absent one reads as "(none)" and would
    // not match.
    const QStringList empty { QString(), QString() };
    // On the shown window, and again after a title in between.
    for (const QString &caption : { QString(), QStringLiteral("Page"), QString() }) {
        form->SetCaption(caption);
        // The property is written through the window system, so it is read repeatedly until it
        // matches or the wait runs out.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return nameOf(form.get()) == QStringList { caption, caption };
        })) << nameOf(form.get()).join(u'|').toStdString();
    }
    // Set before the native window exists, which takes its name when the window is made.
    TForm1 second;
    second.SetCaption(QString());
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    EXPECT_EQ(nameOf(&second), empty);
    EXPECT_EQ(second.windowHandle()->title(), QString());
}

} // namespace

// A file handed over by the desktop opens in the view at start; no title lookup is made and its
// name is never sent as search words.
TEST_F(MainWindow, ALocalFileGivenAtStartOpensInTheViewWithoutALookup)
{
    // Removes the folder and the page when it goes out of scope, so it is declared first and
    // outlasts the load.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile page(folder.filePath(QStringLiteral("page.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><title>Local file</title>hello");
    // Writes out what QFile still buffers; the view could otherwise read an incomplete page.
    page.close();
    const QString address = QUrl::fromLocalFile(page.fileName()).toString();

    watchLoading();
    // The address is handed over before FormCreate runs the start, and the page is awaited after
    // both.
    form->StartOnLocalFile(address);
    form->FormCreate();
    ASSERT_TRUE(waitForPage(address));
    EXPECT_EQ(form->ComboBox1->Text(), address);
    // The page does have a title, "Local file", so a lookup would have shown itself here.
    EXPECT_EQ(form->Caption(), QStringLiteral("Quillmoor2022")) << "no lookup of a local file";
    EXPECT_TRUE(errors.texts.isEmpty());
}
