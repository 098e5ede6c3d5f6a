// The main window: builds its controls, wires them to their handlers, and runs start-up,
// navigation, bookmarks and the window options through them.
#include "ui/Unit1.h"

#include "core/AddressRules.h"
#include "core/BookmarkList.h"
#include "core/BookmarkPlace.h"
#include "core/DisplayPlatform.h"
#include "core/ErrorText.h"
#include "core/Exception.h"
#include "core/NewWindowRule.h"
#include "core/OpacityText.h"
#include "core/PageTitle.h"
#include "platform/StartupTrace.h"
#include "platform/TEdgeBrowser.h"
#include "platform/WindowOpacity.h"
#include "platform/WindowStacking.h"
#include "platform/WindowTitle.h"
#include "platform/files/BookmarkFile.h"
#include "platform/files/BookmarkPlaceFacts.h"
#include "platform/net/TIdHTTP.h"
#include "ui/AddressBox.h"
#include "ui/BrowserRuntime.h"
#include "ui/FloatingOptions.h"
#include "ui/OptionsMenu.h"
#include "ui/PageLookup.h"
#include "ui/TApplication.h"
#include "ui/TTrackBar.h"
#include "ui/uTToastMessage.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>

TForm1 *Form1 = nullptr;
QString Path;
QString IniName;
QString FileName;

namespace {

// The window's fixed settings.
constexpr QSize ClientSize { 721, 416 };
constexpr int TopBarHeight = 51;
constexpr int BottomBarHeight = 24;
constexpr int TooltipDuration = 2500; // ms a tooltip stays
const QString InitialCaption = QStringLiteral("Quillmoor2022");
const QString FallbackCaption = QStringLiteral("Quillmoor");

struct ControlPlace
{
    int left, top, width, height;
};

QFont windowFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    return font;
}

QFont arrowFont()
{
    QFont font(QStringLiteral("Ubuntu"));
    font.setPixelSize(19);
    font.setBold(true);
    return font;
}

template<class Control> Control *place(Control *control, const char *name, const ControlPlace &p)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(p.left, p.top, p.width, p.height);
    return control;
}

void setHint(QWidget *control, const QString &hint)
{
    control->setToolTip(hint);
    control->setToolTipDuration(TooltipDuration);
}

QPushButton *makeButton(QWidget *parent, const char *name, const ControlPlace &p,
                        const QString &caption, const QString &hint)
{
    auto *button = place(new QPushButton(caption, parent), name, p);
    button->setAccessibleName(caption);
    setHint(button, hint);
    return button;
}

} // namespace

TForm1::TForm1(QWidget *parent) : TForm1(std::make_unique<TIdHTTP>(), {}, parent) { }

TForm1::TForm1(std::unique_ptr<TIdHTTP> client, PageLookup::Early early, QWidget *parent)
    : TForm(parent)
{
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setFont(windowFont());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // Topmost from creation; switched later on the live window without recreating it.
    WindowStacking::SetStayOnTop(this, true);
    SetCaption(InitialCaption);
    resize(ClientSize);

    IdHTTP1 = std::move(client);
    lookup_ = std::make_unique<PageLookup>(*IdHTTP1, *this, handlers_, std::move(early));
    buildControls();
    wireHandlers();
    // The browser's own keys, downloads, dialogs and full screen, on the view once it exists.
    new BrowserRuntime(EdgeBrowser1, ComboBox1);
}

TForm1::~TForm1()
{
    // The view's events no longer reach a window being taken apart; then a lookup abandoned at
    // close, which may still be ending, ends before the client and the controls go.
    disconnect(EdgeBrowser1, nullptr, this, nullptr);
    lookup_.reset();
    delete ToastMessage;
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::buildControls()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(TopBarHeight);
    EdgeBrowser1 = new TEdgeBrowser(this);
    EdgeBrowser1->setObjectName(QStringLiteral("EdgeBrowser1"));
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(BottomBarHeight);

    // Top and bottom bars keep their heights; the page area takes the rest.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(EdgeBrowser1, 1);
    layout->addWidget(Panel2);

    buildTopBar();
    buildBottomBar();

    // Tab order: the top bar, then the bottom bar, then the page.
    QWidget *chain[] = { ComboBox1, Button1, Button2,   Button3,   Button4,   Button5,
                         Button6,   Button7, CheckBox1, TrackBar1, CheckBox2, EdgeBrowser1 };
    for (size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void TForm1::buildTopBar()
{
    Button2 = makeButton(Panel1, "Button2", { 6, 9, 34, 34 }, QStringLiteral("←"),
                         QStringLiteral("戻る"));
    Button3 = makeButton(Panel1, "Button3", { 40, 9, 34, 34 }, QStringLiteral("→"),
                         QStringLiteral("進む"));
    Button2->setFont(arrowFont());
    Button3->setFont(arrowFont());
    Button7 = makeButton(Panel1, "Button7", { 75, 9, 34, 34 }, QStringLiteral("R"),
                         QStringLiteral("リロード"));

    ComboBox1 = place(new AddressBox(Panel1), "ComboBox1", { 115, 19, 458, 24 });
    QFont boxFont(QStringLiteral("Tahoma"));
    boxFont.setPixelSize(13);
    ComboBox1->setFont(boxFont);
    ComboBox1->SetText(HomeAddress);

    Button1 = makeButton(Panel1, "Button1", { 579, 11, 34, 34 }, QStringLiteral("S"),
                         QStringLiteral("検索"));
    Button4 = makeButton(Panel1, "Button4", { 613, 11, 34, 34 }, QStringLiteral("B"),
                         QStringLiteral("BookMark"));
    Button5 = makeButton(Panel1, "Button5", { 647, 11, 34, 34 }, QStringLiteral("D"),
                         QStringLiteral("選択したBookMarkを削除"));
    Button6 = makeButton(Panel1, "Button6", { 682, 11, 34, 34 }, QStringLiteral("H"),
                         QStringLiteral("Google"));
}

void TForm1::buildBottomBar()
{
    CheckBox1 = place(new QCheckBox(QStringLiteral("最前面表示"), Panel2), "CheckBox1",
                      { 12, 5, 97, 17 });
    CheckBox1->setChecked(true);
    setHint(CheckBox1, QStringLiteral("Form最前面表示"));

    CheckBox2 = place(new QCheckBox(QStringLiteral("OpenNewWindow"), Panel2), "CheckBox2",
                      { 115, 6, 127, 17 });
    setHint(CheckBox2,
            QStringLiteral("「全てこのブラウザで開く」を解除する場合はチェックして下さい。"));

    // Taller than the bar and clipped by it: the track is drawn in the part that shows.
    TrackBar1 = place(new TTrackBar(Panel2), "TrackBar1", { 242, 3, 103, 45 });
    TrackBar1->SetTrackHeight(BottomBarHeight - TrackBar1->y());
    TrackBar1->setRange(50, 255);
    TrackBar1->setValue(255);
    setHint(TrackBar1, QStringLiteral("左にスライドすると透明度を調整できます"));

    // Where the window system cannot keep the window above others or make it translucent
    // (native Wayland), the option is shown disabled with the reason, instead of a box that
    // does nothing. The box is cleared there: the window is not above others.
    const WindowOptionsSupport support = WindowOptionsOn(QGuiApplication::platformName());
    if (!support.StayOnTop) {
        CheckBox1->setChecked(false);
        CheckBox1->setEnabled(false);
        setHint(CheckBox1, support.StayOnTopReason);
    }
    if (!support.Opacity) {
        TrackBar1->setEnabled(false);
        setHint(TrackBar1, support.OpacityReason);
    }
}

void TForm1::wireHandlers()
{
    // Every handler runs inside the error guard: its error ends it and is shown, and
    // never travels into Qt's or the web engine's code. While a title lookup waits, handlers
    // wait behind it in the order they fired, as they would behind a fetch holding the thread.
    const auto guarded = [this](auto handler) {
        return [this, handler](auto... args) {
            handlers_.Run(
                [handler, args...] { TApplication::Instance()->Guard([&] { handler(args...); }); });
        };
    };
    const auto on = [this, guarded](auto *sender, auto signal, void (TForm1::*handler)()) {
        connect(sender, signal, this, guarded([this, handler](auto &&...) { (this->*handler)(); }));
    };
    on(Button1, &QPushButton::clicked, &TForm1::Button1Click);
    on(Button2, &QPushButton::clicked, &TForm1::Button2Click);
    on(Button3, &QPushButton::clicked, &TForm1::Button3Click);
    on(Button4, &QPushButton::clicked, &TForm1::Button4Click);
    on(Button5, &QPushButton::clicked, &TForm1::Button5Click);
    on(Button6, &QPushButton::clicked, &TForm1::Button6Click);
    on(Button7, &QPushButton::clicked, &TForm1::Button7Click);
    on(ComboBox1, &AddressBox::Click, &TForm1::ComboBox1Click);
    on(CheckBox1, &QCheckBox::clicked, &TForm1::CheckBox1Click);
    on(TrackBar1, &TTrackBar::Change, &TForm1::TrackBar1Change);
    ComboBox1->OnKeyPress = [this](QChar &key) { ComboBox1KeyPress(key); };

    connect(EdgeBrowser1, &TEdgeBrowser::OnContentLoading, this,
            guarded([this](bool isErrorPage, quint64 navigationId) {
                EdgeBrowser1ContentLoading(isErrorPage, navigationId);
            }));
    connect(EdgeBrowser1, &TEdgeBrowser::OnDocumentTitleChanged, this, &TForm1::titleChanged);
    // A new-window request is answered during its signal or never: one that must wait is
    // held open and decided afterwards by the same handler.
    connect(
        EdgeBrowser1, &TEdgeBrowser::OnNewWindowRequested, this, [this](NewWindowRequest &args) {
            if (!handlers_.Holds()) {
                TApplication::Instance()->Guard([&] { EdgeBrowser1NewWindowRequested(args); });
                return;
            }
            handlers_.Run([this, uri = args.Uri(), requester = args.Requester(),
                           deferral = args.GetDeferral()] {
                NewWindowRequest request(uri, requester);
                TApplication::Instance()->Guard([&] { EdgeBrowser1NewWindowRequested(request); });
                deferral->Complete(request.Handled());
            });
        });

    // The engine starts while the first slow lookup waits, unseen until the view opens.
    connect(lookup_.get(), &PageLookup::Waiting, EdgeBrowser1, &TEdgeBrowser::Prepare,
            Qt::SingleShotConnection);

    // The floating options: their keys live on the window, their menu on the bottom bar's
    // empty area and in the page's menu; a step of the slider by key or wheel runs its handler.
    TrackBar1->setAccessibleName(QStringLiteral("透明度"));
    floating_ = new FloatingOptions({ this, Panel1, Panel2, TrackBar1, CheckBox1, EdgeBrowser1,
                                      [this](const QString &title, const QString &text) {
                                          if (ToastMessage)
                                              ToastMessage->Toast(tpInfo, title, text);
                                      } },
                                    this);
    new OptionsMenu(floating_, Panel2, EdgeBrowser1);
    on(floating_, &FloatingOptions::SliderStepped, &TForm1::TrackBar1Change);
}

void TForm1::showEvent(QShowEvent *event)
{
    // Centred on the screen when first shown.
    if (!placed_) {
        placed_ = true;
        if (const QScreen *screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    TForm::showEvent(event);
}

void TForm1::SetCaption(const QString &caption)
{
    caption_ = caption;
    // "[*]" is Qt's modified-marker placeholder; doubled it shows as the text itself.
    QString shown = caption;
    WindowTitle::Set(this, shown.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
}

bool TForm1::FetchPageTitle(const QString &address)
{
    const QString body = lookup_->Get(address);
    const std::optional<QString> title = ExtractPageTitle(body);
    SetCaption(CutTitle(title.value_or(FallbackCaption)));
    return title.has_value();
}

// A title change gets its lookup unless one is scheduled already, which it joins, or runs
// (waits or shows its failure): then one more runs afterwards for all that came meanwhile.
void TForm1::titleChanged(const QString &documentTitle)
{
    documentTitle_ = documentTitle;
    if (titleLookups_.TitleChanged())
        handlers_.Run([this] { runTitleHandler(); });
}

void TForm1::runTitleHandler()
{
    titleLookups_.LookupRuns();
    TApplication::Instance()->Guard([this] { EdgeBrowser1DocumentTitleChanged(documentTitle_); });
    // Behind whatever waits meanwhile (the user's input first), so a page that keeps retitling
    // itself never keeps Go waiting.
    if (titleLookups_.LookupEnded())
        QMetaObject::invokeMethod(
            this, [this] { handlers_.Run([this] { runTitleHandler(); }); }, Qt::QueuedConnection);
}

// FetchPageTitle, with a failure the user has seen for this address kept from coming again.
bool TForm1::lookUpTitle(TitleLookupRules::Origin origin, const QString &address)
{
    titleLookups_.LookupStarts(address);
    try {
        return FetchPageTitle(address);
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &error) {
        if (titleLookups_.ShowFailure(origin, ErrorDisplayText(error)))
            throw;
        throw EAbort();
    }
}

bool TForm1::ClosedDuringLookup() const
{
    return lookup_->ClosedDuringLookup();
}

void TForm1::FormCreate()
{
    ToastMessage = new TToastMessage(this);

    const BookmarkPlace place = ChooseBookmarkPlace(
        ReadBookmarkPlaceFacts(QCoreApplication::applicationDirPath(),
                               QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    Path = place.Folder;
    IniName = QString::fromUtf16(BookmarkFileName);
    FileName = place.SaveName;
    bookmarkFile_ = std::make_unique<BookmarkFile>(FileName);
    bookmarkFile_->ReadFrom(place.ReadName);
    if (place.SavesInDataFolder)
        bookmarkFile_->KeepFolderPrivate();
    ComboBox1->SetItems(bookmarkFile_->Load());
    StartupTrace::Mark("bookmarks-read");

    if (!startFile_.isEmpty()) {
        ComboBox1->SetText(startFile_);
        EdgeBrowser1->Navigate(startFile_);
        return;
    }
    Button1Click();
}

void TForm1::FormDestroy()
{
    // The file decides: an unchanged list is not written, an emptied one is.
    if (bookmarkFile_)
        bookmarkFile_->Save(ComboBox1->Items(), bookmarksTouched_);
    delete std::exchange(ToastMessage, nullptr);
}

// Go: an address is fetched for its title and opened when it has one; anything else is
// sent to the search engine.
void TForm1::Button1Click()
{
    const QString text = ComboBox1->Text();
    if (ContainsAddress(text)) {
        if (lookUpTitle(TitleLookupRules::Origin::User, text))
            EdgeBrowser1->Navigate(text);
        return;
    }
    EdgeBrowser1->Navigate(SearchPrefix + EncodeSearchWords(text));
}

void TForm1::Button2Click()
{
    EdgeBrowser1->GoBack();
}

void TForm1::Button3Click()
{
    EdgeBrowser1->GoForward();
}

void TForm1::Button4Click()
{
    applyBookmarkCommand(&BookmarkList::Bookmark);
}

void TForm1::Button5Click()
{
    applyBookmarkCommand(&BookmarkList::Delete);
}

// Runs a bookmark command on the box's list and applies its outcome to the box.
void TForm1::applyBookmarkCommand(BookmarkList::Outcome (BookmarkList::*command)())
{
    BookmarkList list { ComboBox1->Items(), ComboBox1->Text(), ComboBox1->ItemIndex() };
    const BookmarkList::Outcome outcome = (list.*command)();
    switch (outcome.What) {
    case BookmarkList::NoChange:
        break;
    case BookmarkList::Inserted:
        ComboBox1->InsertItem(0, list.Items.front());
        bookmarksTouched_.append(list.Items.front());
        break;
    case BookmarkList::MovedToTop:
        ComboBox1->MoveItem(outcome.Index, 0);
        bookmarksTouched_.append(list.Items.front());
        break;
    case BookmarkList::Removed:
        ComboBox1->DeleteItem(outcome.Index);
        break;
    }
    if (outcome.TextSet)
        ComboBox1->SetText(list.Text);
    if (outcome.Notice)
        ToastMessage->Toast(tpSuccess, outcome.Notice->Title, outcome.Notice->Text);
}

void TForm1::Button6Click()
{
    EdgeBrowser1->Navigate(HomeAddress);
}

void TForm1::Button7Click()
{
    EdgeBrowser1->Refresh();
}

void TForm1::ComboBox1Click()
{
    Button1Click();
}

void TForm1::RunAsHandler(std::function<void()> change)
{
    handlers_.Run([change = std::move(change)] { TApplication::Instance()->Guard(change); });
}

void TForm1::ComboBox1KeyPress(QChar &key)
{
    // Enter neither inserts anything nor runs Go by itself.
    if (key == QChar(u'\r'))
        key = QChar();
}

void TForm1::CheckBox1Click()
{
    WindowStacking::SetStayOnTop(this, CheckBox1->isChecked());
}

void TForm1::TrackBar1Change()
{
    WindowOpacity::SetAlphaBlendValue(this, TrackBar1->value());
    setHint(TrackBar1, OpacityPercentText(TrackBar1->value()));
}

void TForm1::EdgeBrowser1ContentLoading(bool, quint64)
{
    GUrl = EdgeBrowser1->LocationURL();
    ComboBox1->ShowViewAddress(GUrl);
}

void TForm1::EdgeBrowser1DocumentTitleChanged(const QString &)
{
    GUrl = EdgeBrowser1->LocationURL();
    ComboBox1->ShowViewAddress(GUrl);
    // The address the box was given, also when the user's typing kept it out of the box.
    if (ContainsAddress(GUrl))
        lookUpTitle(TitleLookupRules::Origin::Page, GUrl);
}

void TForm1::EdgeBrowser1NewWindowRequested(NewWindowRequest &args)
{
    switch (DecideNewWindow(args.Uri(), args.Requester(), CheckBox2->isChecked())) {
    case NewWindowPlace::OwnWindow:
        return; // left to the view, which opens a window of its own
    case NewWindowPlace::View:
        args.Set_Handled(true);
        EdgeBrowser1->Navigate(args.Get_uri());
        return;
    case NewWindowPlace::Nowhere:
        args.Set_Handled(true);
        return;
    }
}
