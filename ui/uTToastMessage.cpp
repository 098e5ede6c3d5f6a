// The slide rules live in core/ToastSlide; this class applies them to the widgets.
#include "ui/uTToastMessage.h"

#include "core/Exception.h"
#include "core/ToastLayout.h"
#include "ui/TForm.h"
#include "ui/TTimer.h"
#include "ui/ToastIcons.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// Sizes in pixels, timings in milliseconds.
constexpr int BoxWidth = 185;
constexpr int BoxHeight = 50;
constexpr int StripeWidth = 5; // the coloured line at the left edge
constexpr int IconColumnWidth = 31;
constexpr int RestTop = 7; // top of the box at rest
constexpr int HiddenTop = -52; // top while out of sight: its bottom edge two pixels above
constexpr int SlideInterval = 10; // one pixel per tick
constexpr int WaitInterval = 500; // the rest
const char *const FontName = "Segoe UI";
constexpr int TitlePointSize = 10;
constexpr int TextPointSize = 8;

// Colours as 00BBGGRR values: blue in the high byte, red in the low one.
constexpr std::uint32_t PanelBoxTColor = 0xFFFFFF; // white
constexpr std::uint32_t TitleTColor = 0x3F3F3F; // dark grey
constexpr std::uint32_t TextTColor = 0x616161; // grey
constexpr std::uint32_t SuccessTColor = 0x64D747; // green
constexpr std::uint32_t InfoTColor = 0xEA7012; // blue
constexpr std::uint32_t ErrorTColor = 0x3643F4; // red

// The slide's direction flag rides on the box, as a dynamic property.
const char *const TagProperty = "Tag";

QColor FromTColor(std::uint32_t value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void Paint(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

// A borderless panel that fills its own background.
QFrame *NewPanel(QWidget *parent, const char *name)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::NoFrame);
    // Its own colour role: a parent's background role would otherwise be inherited.
    panel->setBackgroundRole(QPalette::Window);
    panel->setAutoFillBackground(true);
    return panel;
}

QLabel *NewLabel(QWidget *parent, const char *name, const QColor &color, int pointSize)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText); // texts are shown unchanged, never as markup
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setWordWrap(true);
    label->setEnabled(true);
    Paint(label, QPalette::WindowText, color);
    QFont font(QString::fromLatin1(FontName));
    font.setPointSize(pointSize);
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// The parent's resize handler: a named type, so the destructor can tell its own hook.
struct TToastMessage::ResizeHook
{
    TToastMessage *Toast;
    void operator()(QObject *Sender) const { Toast->PanelBoxPosition(Sender); }
};

TToastMessage::TToastMessage(QWidget *Parent)
{
    MaxTop = RestTop;
    MinTop = HiddenTop;
    SuccessImage = QString::fromLatin1(ToastIcons::Success);
    ErrorImage = QString::fromLatin1(ToastIcons::Error);
    InfoImage = QString::fromLatin1(ToastIcons::Info);
    CreatePanelBox(Parent);

    // Owned by the window, like its other components; released by this toast.
    TimerAnimation = new TTimer(Parent);
    TimerAnimation->setObjectName(QStringLiteral("TimerAnimation"));
    TimerWaiting = new TTimer(Parent);
    TimerWaiting->setObjectName(QStringLiteral("TimerWaiting"));
    TimerAnimation->SetInterval(SlideInterval);
    TimerAnimation->OnTimer = [this](QObject *Sender) { Animate(Sender); };
    TimerWaiting->SetInterval(WaitInterval);
    TimerWaiting->OnTimer = [this](QObject *Sender) { Wait(Sender); };
}

TToastMessage::~TToastMessage()
{
    if (HookedForm) {
        const auto *hook = HookedForm->OnResize.target<ResizeHook>();
        if (hook && hook->Toast == this)
            HookedForm->OnResize = nullptr;
    }
    // Each may already be gone with a window destroyed before this toast.
    delete PanelBox.data();
    delete TimerAnimation.data();
    delete TimerWaiting.data();
}

void TToastMessage::Toast(tpMode MessageType, const QString &pTitle, const QString &pText)
{
    Title->setText(pTitle);
    Text->setText(pText);

    const QString *icon = &SuccessImage;
    QColor stripe = SuccessColor;
    switch (MessageType) {
    case tpSuccess:
        break;
    case tpInfo:
        stripe = InfoColor;
        icon = &InfoImage;
        break;
    case tpError:
        stripe = ErrorColor;
        icon = &ErrorImage;
        break;
    }
    Paint(PanelLine, QPalette::Window, stripe);

    // Decoded anew for every notice; on a bad picture the old icon stays and nothing moves.
    const std::unique_ptr<QImage> picture = Base64ToPng(icon->trimmed());
    QPixmap pixmap = QPixmap::fromImage(*picture);
    // Proportional: a larger picture is shrunk to fit its column, a smaller one never enlarged.
    if (pixmap.width() > Image->width() || pixmap.height() > Image->height())
        pixmap = pixmap.scaled(Image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Image->setPixmap(pixmap);

    ApplySlide(SlideState().Toast());
}

void TToastMessage::RegisterColors()
{
    PanelBoxColor = FromTColor(PanelBoxTColor);
    TitleColor = FromTColor(TitleTColor);
    TextColor = FromTColor(TextTColor);
    SuccessColor = FromTColor(SuccessTColor);
    InfoColor = FromTColor(InfoTColor);
    ErrorColor = FromTColor(ErrorTColor);
}

void TToastMessage::CreatePanelBox(QWidget *Parent)
{
    RegisterColors();

    // Held here until the box is placed: a failure releases everything built so far.
    std::unique_ptr<QFrame> box(NewPanel(Parent, "PanelBox"));
    box->setVisible(true);
    Paint(box.get(), QPalette::Window, PanelBoxColor);
    box->setGeometry(0, MinTop, BoxWidth, BoxHeight);
    box->setProperty(TagProperty, 0);

    // The columns from the left: stripe, icon, message filling the rest.
    PanelLine = NewPanel(box.get(), "PanelLine");
    PanelLine->setGeometry(0, 0, StripeWidth, BoxHeight);
    PanelLine->setVisible(true);

    QFrame *PanelImage = NewPanel(box.get(), "PanelImage");
    PanelImage->setVisible(true);
    Paint(PanelImage, QPalette::Window, PanelBoxColor);
    PanelImage->setGeometry(StripeWidth, 0, IconColumnWidth, BoxHeight);

    Image = new QLabel(PanelImage);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setGeometry(0, 0, IconColumnWidth, BoxHeight);
    Image->setVisible(true);
    Image->setAlignment(Qt::AlignCenter);

    QFrame *PanelMessage = NewPanel(box.get(), "PanelMessage");
    PanelMessage->setVisible(true);
    PanelMessage->setGeometry(StripeWidth + IconColumnWidth, 0,
                              BoxWidth - StripeWidth - IconColumnWidth, BoxHeight);
    Paint(PanelMessage, QPalette::Window, PanelBoxColor);

    // The title is as high as its wrapped text; the message text takes what is left.
    auto *column = new QVBoxLayout(PanelMessage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetNoConstraint);
    Title = NewLabel(PanelMessage, "Title", TitleColor, TitlePointSize);
    column->addWidget(Title);
    Text = NewLabel(PanelMessage, "Text", TextColor, TextPointSize);
    // No height of its own: it takes what the title leaves, a long text is clipped.
    Text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    column->addWidget(Text, 1);
    column->activate();

    // Last child added, so it stands above every other control of the window.
    box->raise();
    PanelBox = box.get();
    PanelBoxPosition(Parent);
    box.release();

    auto *form = static_cast<TForm *>(Parent); // checked by PanelBoxPosition
    form->OnResize = ResizeHook { this };
    HookedForm = form;
}

void TToastMessage::PanelBoxPosition(QObject *Sender)
{
    auto *form = qobject_cast<TForm *>(Sender);
    if (!form)
        throw Exception(QStringLiteral("無効なクラス型キャスト"));
    PanelBox->move(PanelBoxLeft(form->Width(), PanelBox->width()), PanelBox->y());
}

std::unique_ptr<QImage> TToastMessage::Base64ToPng(const QString &StringBase64)
{
    // One byte per character; anything outside the Base64 alphabet (blanks, or a non-ASCII
    // character turned into '?') is skipped by the decoder.
    const QByteArray bytes = QByteArray::fromBase64(StringBase64.toLatin1());
    auto picture = std::make_unique<QImage>();
    if (!picture->loadFromData(bytes, "PNG") || picture->isNull())
        throw Exception(QStringLiteral("無効な PNG 画像です"));
    return picture;
}

void TToastMessage::Animate(QObject *)
{
    const ToastSlide now = SlideState();
    if (now.Tag == 0)
        PanelBox->setVisible(true);
    ApplySlide(now.SlideTick());
}

void TToastMessage::Wait(QObject *)
{
    ApplySlide(SlideState().WaitTick());
}

ToastSlide TToastMessage::SlideState() const
{
    ToastSlide s;
    s.MaxTop = MaxTop;
    s.MinTop = MinTop;
    s.Tag = PanelBox->property(TagProperty).toInt();
    s.Top = PanelBox->y();
    s.SlideTimer = TimerAnimation->Enabled();
    s.WaitTimer = TimerWaiting->Enabled();
    return s;
}

void TToastMessage::ApplySlide(const ToastSlide &next)
{
    PanelBox->move(PanelBox->x(), next.Top);
    try {
        TimerAnimation->SetEnabled(next.SlideTimer);
        TimerWaiting->SetEnabled(next.WaitTimer);
    } catch (const Exception &) {
        // A refused timer would leave the box stranded with no tick to move it: put it out of
        // sight and still, so the error is shown and the next notice starts afresh.
        const ToastSlide stopped = next.Stopped();
        TimerAnimation->SetEnabled(false);
        TimerWaiting->SetEnabled(false);
        PanelBox->move(PanelBox->x(), stopped.Top);
        PanelBox->setProperty(TagProperty, stopped.Tag);
        throw;
    }
    PanelBox->setProperty(TagProperty, next.Tag);
}
