// The options' actions and the watches behind them: Ctrl+Shift held while the window passes
// input on, the pointer's crossings for the hover opacity, the wheel over the bottom bar.
#include "ui/FloatingOptions.h"

#include "core/OpacityStep.h"
#include "platform/CtrlShiftWatch.h"
#include "platform/TEdgeBrowser.h"
#include "platform/WindowInput.h"
#include "platform/WindowOpacity.h"
#include "platform/WindowWorkspaces.h"
#include "ui/FullScreen.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QSlider>
#include <QTimer>
#include <QWebEngineView>
#include <QWheelEvent>
#include <QWidget>

namespace {

// The options' fixed settings.
constexpr int WheelStep = 120; // one notch of an ordinary wheel
constexpr int Opaque = 255;

} // namespace

FloatingOptions::FloatingOptions(const FloatingParts &parts, QObject *parent)
    : QObject(parent), parts_(parts)
{
    clock_.start();
    hold_ = new CtrlShiftWatch(this);
    connect(hold_, &CtrlShiftWatch::Changed, this, &FloatingOptions::holdChanged);
    hoverTimer_ = new QTimer(this);
    hoverTimer_->setSingleShot(true);
    hoverTimer_->setTimerType(Qt::PreciseTimer);
    connect(hoverTimer_, &QTimer::timeout, this, &FloatingOptions::settleHover);

    addAction(FloatingOption::ClickThrough, [this](bool on) { SetClickThrough(on); });
    addAction(FloatingOption::AllWorkspaces, [this](bool on) { SetAllWorkspaces(on); });
    addAction(FloatingOption::StayOnTop, [this](bool on) {
        // The box itself is clicked: it takes the state and its handler runs. The entry shows
        // the box's state, also when the box did not take the click.
        if (parts_.StayOnTop->isChecked() != on)
            parts_.StayOnTop->click();
        Action(FloatingOption::StayOnTop)->setChecked(parts_.StayOnTop->isChecked());
    });
    addAction(FloatingOption::OpacityUp, [this](bool) { StepOpacity(true); });
    addAction(FloatingOption::OpacityDown, [this](bool) { StepOpacity(false); });
    addAction(FloatingOption::OpaqueUnderPointer, [this](bool on) { SetOpaqueUnderPointer(on); });
    addAction(FloatingOption::PageFullScreenInWindow,
              [this](bool on) { SetPageFullScreenInWindow(on); });
    addAction(FloatingOption::BarsHidden, [this](bool on) { SetBarsHidden(on); });

    QAction *onTop = Action(FloatingOption::StayOnTop);
    onTop->setChecked(parts_.StayOnTop->isChecked());
    connect(parts_.StayOnTop, &QCheckBox::toggled, onTop, &QAction::setChecked);

    parts_.Window->installEventFilter(this);
    parts_.BottomBar->installEventFilter(this);
    // The page area's full screen is made with its view; the choice reaches it once there.
    connect(parts_.Browser, &TEdgeBrowser::Created, this, &FloatingOptions::applyFullScreenChoice,
            Qt::QueuedConnection);
    UpdateStates();
}

void FloatingOptions::addAction(FloatingOption option, std::function<void(bool)> apply)
{
    const FloatingEntry &entry = FloatingEntryFor(option);
    auto *action = new QAction(entry.Text, this);
    action->setCheckable(entry.Checkable);
    action->setShortcut(QKeySequence::fromString(entry.Keys, QKeySequence::PortableText));
    action->setShortcutContext(Qt::WindowShortcut);
    // The window holds the action, so its key works whether or not a menu is open.
    parts_.Window->addAction(action);
    connect(action, &QAction::triggered, this,
            [apply = std::move(apply)](bool checked) { apply(checked); });
    actions_[option] = action;
}

void FloatingOptions::UpdateStates()
{
    const FloatingPlatform platform { QGuiApplication::platformName(),
                                      WindowInput::CompositorRunning(parts_.Window),
                                      qEnvironmentVariableIsSet("WAYLAND_DISPLAY") };
    for (const auto &[option, action] : actions_) {
        FloatingOptionState state = FloatingOptionStateOn(option, platform);
        // The box may also be off for a reason of its own; the entry follows it.
        if (option == FloatingOption::StayOnTop && !parts_.StayOnTop->isEnabled())
            state = { false, parts_.StayOnTop->toolTip() };
        action->setEnabled(state.Enabled);
        action->setToolTip(state.Enabled ? action->text() : state.Reason);
    }
}

// ---- click-through

void FloatingOptions::SetClickThrough(bool on)
{
    if (on && !Action(FloatingOption::ClickThrough)->isEnabled())
        return;
    Action(FloatingOption::ClickThrough)->setChecked(on);
    if (input_.On == on)
        return;
    input_ = { on, false };
    if (on) {
        // The window gets no pointer from now on: it is not under it, for the hover option.
        if (opaqueUnderPointer_) {
            hover_.Reset();
            hoverTimer_->stop();
            applyHoverOpacity();
        }
        // The window gets no keys while it passes input on: the X server tells of every key
        // as it moves, whichever window has the focus.
        holdSeen_ = hold_->Start();
        input_.CtrlShiftHeld = hold_->Held();
    } else {
        hold_->Stop();
    }
    applyInput();
    if (on && !noticeShown_ && parts_.Notice) {
        noticeShown_ = true;
        const FloatingNotice notice
            = ClickThroughNotice({ QGuiApplication::platformName(), false,
                                   qEnvironmentVariableIsSet("WAYLAND_DISPLAY") },
                                 holdSeen_);
        parts_.Notice(notice.Title, notice.Text);
    }
}

void FloatingOptions::holdChanged(bool held)
{
    input_.CtrlShiftHeld = held;
    applyInput();
}

void FloatingOptions::applyInput()
{
    // Never a region of the size at the time: the window may be resized later, and a fixed
    // region would leave the new part passing clicks through.
    const bool passThrough = !input_.TakesInput();
    if (passThrough == passingThrough_)
        return;
    passingThrough_ = passThrough;
    WindowInput::SetPassThrough(parts_.Window, passThrough);
}

// ---- all workspaces

void FloatingOptions::SetAllWorkspaces(bool on)
{
    if (on && !Action(FloatingOption::AllWorkspaces)->isEnabled())
        return;
    Action(FloatingOption::AllWorkspaces)->setChecked(on);
    if (allWorkspaces_ == on)
        return;
    allWorkspaces_ = on;
    WindowWorkspaces::SetOnAll(parts_.Window, on);
}

// ---- opacity

void FloatingOptions::StepOpacity(bool up)
{
    if (!parts_.Slider->isEnabled())
        return;
    parts_.Slider->setValue(OpacityStep(parts_.Slider->value(), up));
    emit SliderStepped();
}

void FloatingOptions::SetOpaqueUnderPointer(bool on)
{
    if (on && !Action(FloatingOption::OpaqueUnderPointer)->isEnabled())
        return;
    Action(FloatingOption::OpaqueUnderPointer)->setChecked(on);
    if (opaqueUnderPointer_ == on)
        return;
    opaqueUnderPointer_ = on;
    hover_.Reset();
    hoverTimer_->stop();
    if (on && !input_.On)
        hover(parts_.Window->underMouse());
    applyHoverOpacity();
}

bool FloatingOptions::pointerOverWindow() const
{
    return parts_.Window->frameGeometry().contains(QCursor::pos());
}

void FloatingOptions::hover(bool inside)
{
    if (!opaqueUnderPointer_)
        return;
    scheduleHover(hover_.Pointer(inside, clock_.elapsed()));
}

void FloatingOptions::settleHover()
{
    if (hover_.Over() && heldByPopup())
        return;
    if (hover_.Settle(clock_.elapsed()))
        applyHoverOpacity();
    else
        scheduleHover(hover_.Due());
}

void FloatingOptions::scheduleHover(std::optional<qint64> due)
{
    if (due)
        hoverTimer_->start(int(qMax<qint64>(0, *due - clock_.elapsed())));
    else
        hoverTimer_->stop();
}

bool FloatingOptions::heldByPopup()
{
    // A menu or popup of this program holds the pointer: it is still the window's, until the
    // popup closes.
    QWidget *popup = QApplication::activePopupWidget();
    if (!popup || !opaqueUnderPointer_)
        return false;
    if (watchedPopup_ != popup) {
        watchedPopup_ = popup;
        popup->installEventFilter(this);
    }
    hover(true);
    return true;
}

void FloatingOptions::applyHoverOpacity()
{
    const bool opaque = opaqueUnderPointer_ && hover_.Over();
    WindowOpacity::SetAlphaBlendValue(parts_.Window, opaque ? Opaque : parts_.Slider->value());
}

// ---- page full screen, bars

void FloatingOptions::SetPageFullScreenInWindow(bool on)
{
    Action(FloatingOption::PageFullScreenInWindow)->setChecked(on);
    pageFullScreenInWindow_ = on;
    applyFullScreenChoice();
}

void FloatingOptions::applyFullScreenChoice()
{
    QWebEngineView *view = parts_.Browser->View();
    auto *fullScreen
        = view ? view->findChild<FullScreen *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!fullScreen)
        return;
    fullScreen->SetInWindow(pageFullScreenInWindow_);
    connect(fullScreen, &FullScreen::Changed, this, &FloatingOptions::fullScreenChanged,
            Qt::UniqueConnection);
}

void FloatingOptions::fullScreenChanged(bool active)
{
    // Leaving full screen shows again what it hid, the bars among them; bars the user hid,
    // before the full screen or during it, are hidden once more.
    if (!active && barsHidden_)
        SetBarsHidden(true);
}

void FloatingOptions::SetBarsHidden(bool on)
{
    Action(FloatingOption::BarsHidden)->setChecked(on);
    barsHidden_ = on;
    // The page area takes the bars' rows; the window keeps its size and frame, so the window
    // manager still moves and resizes it, and the page's menu holds every option.
    parts_.TopBar->setVisible(!on);
    parts_.BottomBar->setVisible(!on);
}

// ---- events

bool FloatingOptions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parts_.Window) {
        if (event->type() == QEvent::Enter)
            hover(true);
        else if (event->type() == QEvent::Leave && !heldByPopup())
            hover(false); // where the X server says the pointer is may be stale under Xwayland
    } else if (watched == watchedPopup_ && event->type() == QEvent::Hide) {
        watchedPopup_->removeEventFilter(this);
        watchedPopup_ = nullptr;
        // The popup's pointer grab swallows the crossings around it: where the pointer is now,
        // and once more after the leave delay, when it has found its place.
        const auto look = [this] { hover(!input_.On && pointerOverWindow()); };
        look();
        QTimer::singleShot(HoverDebounce::Delays {}.LeaveMs, this, look);
    } else if (watched == parts_.BottomBar && event->type() == QEvent::Wheel) {
        // What the bar's controls leave (the slider takes its own wheel) moves the slider.
        auto *wheel = static_cast<QWheelEvent *>(event);
        wheelRest_ += wheel->angleDelta().y();
        for (; wheelRest_ >= WheelStep; wheelRest_ -= WheelStep)
            StepOpacity(true);
        for (; wheelRest_ <= -WheelStep; wheelRest_ += WheelStep)
            StepOpacity(false);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
