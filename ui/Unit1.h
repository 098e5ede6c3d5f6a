// The main window: its controls, their layout, and the event handlers that drive the
// browser, the bookmarks and the window options. Handlers stay thin; the rules they apply
// live in core/.
#pragma once

#include "core/BookmarkList.h"
#include "core/TitleLookupRules.h"
#include "ui/CallQueue.h"
#include "ui/PageLookup.h"
#include "ui/TForm.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class BookmarkFile;
class FloatingOptions;
class QCheckBox;
class QFrame;
class QPushButton;
class AddressBox;
class TEdgeBrowser;
class TIdHTTP;
class NewWindowRequest;
class TToastMessage;
class TTrackBar;

class TForm1 : public TForm
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    // With the title lookup's client given, and its Get of the start-up page when that was
    // begun before the window existed (PageLookup::Begin on the same client).
    TForm1(std::unique_ptr<TIdHTTP> client, PageLookup::Early early, QWidget *parent = nullptr);
    ~TForm1() override;

    // Controls, named as in the window's description (also their object names).
    QFrame *Panel1 = nullptr; // top bar
    QFrame *Panel2 = nullptr; // bottom bar
    TEdgeBrowser *EdgeBrowser1 = nullptr; // web view
    AddressBox *ComboBox1 = nullptr; // address box and bookmark list
    QCheckBox *CheckBox1 = nullptr; // stay on top
    QPushButton *Button1 = nullptr; // "S": Go
    QPushButton *Button2 = nullptr; // back
    QPushButton *Button3 = nullptr; // forward
    QPushButton *Button4 = nullptr; // "B": bookmark
    QPushButton *Button5 = nullptr; // "D": delete bookmark
    QPushButton *Button6 = nullptr; // "H": home
    TTrackBar *TrackBar1 = nullptr; // opacity
    std::unique_ptr<TIdHTTP> IdHTTP1; // title lookup client
    QPushButton *Button7 = nullptr; // "R": reload
    QCheckBox *CheckBox2 = nullptr; // OpenNewWindow

    // The last address the web view reported.
    QString GUrl;

    // The caption as set (the title bar shows it as plain text).
    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption);

    // Fetches the address a second time and puts the page's title (or the program's name)
    // into the caption; true when a title was found. Errors pass to the caller.
    bool FetchPageTitle(const QString &address);

    // Start-up and exit steps; the start-up routine calls them through the error guard.
    void FormCreate();
    // A local file given at start: FormCreate opens it in the view instead of running Go, which
    // would send its name to the search engine.
    void StartOnLocalFile(const QString &fileAddress) { startFile_ = fileAddress; }
    void FormDestroy();

    // Event handlers, wired to their controls in one place (wireHandlers).
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void ComboBox1Click();
    void ComboBox1KeyPress(QChar &key);
    void CheckBox1Click();
    void TrackBar1Change();
    void EdgeBrowser1ContentLoading(bool isErrorPage, quint64 navigationId);
    void EdgeBrowser1DocumentTitleChanged(const QString &documentTitle);
    void EdgeBrowser1NewWindowRequested(NewWindowRequest &args);

    // Runs a change that comes from outside the window (an option command of another program)
    // as the handlers above run: inside the error guard, after a title lookup that waits.
    void RunAsHandler(std::function<void()> change);

    // The floating options: an action each, which the menus, the keys and the option commands
    // all go through.
    FloatingOptions *Floating() const { return floating_; }

    // Holds the window's handlers (the view's reports among them) while the holder lives; they
    // run afterwards from the event loop, in the order they came.
    CallQueue::Hold HoldHandlers() { return CallQueue::Hold(handlers_); }

    TToastMessage *Toast() const { return ToastMessage; }
    // True once the window was closed while a title lookup waited: the program ends, and a
    // window closed that way during its creation step is never shown.
    bool ClosedDuringLookup() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void buildTopBar();
    void buildBottomBar();
    void wireHandlers();
    void applyBookmarkCommand(BookmarkList::Outcome (BookmarkList::*command)());
    bool lookUpTitle(TitleLookupRules::Origin origin, const QString &address);
    void titleChanged(const QString &documentTitle);
    void runTitleHandler();

    TToastMessage *ToastMessage = nullptr;
    QString caption_;
    std::unique_ptr<BookmarkFile> bookmarkFile_;
    // Entries bookmarked or moved to the top during this run: kept when another copy of the
    // program removed them from the file meanwhile.
    QStringList bookmarksTouched_;
    // The handlers that wait while a lookup does; before lookup_, which holds it.
    CallQueue handlers_;
    std::unique_ptr<PageLookup> lookup_; // after IdHTTP1: its worker ends before the client goes
    TitleLookupRules titleLookups_;
    QString documentTitle_; // the view's last reported title
    QString startFile_;
    bool placed_ = false;
    FloatingOptions *floating_ = nullptr;
};

// Unit globals: the main window, and the bookmark file's folder, name and full path.
extern TForm1 *Form1;
extern QString Path;
extern QString IniName;
extern QString FileName;
