// The floating window's options: click-through with its way back, all workspaces, opacity by
// key and wheel, opaque under the pointer, a page's full screen inside the window and the bars
// hidden. Each is a QAction with its key, live on the window; every option starts off.
#pragma once

#include "core/ClickThroughInput.h"
#include "core/FloatingOptions.h"
#include "core/HoverDebounce.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>

class QAction;
class QCheckBox;
class QSlider;
class QTimer;
class CtrlShiftWatch;
class QWidget;
class TEdgeBrowser;

// The parts of the window the options work on.
struct FloatingParts
{
    QWidget *Window = nullptr;
    QWidget *TopBar = nullptr;
    QWidget *BottomBar = nullptr;
    QSlider *Slider = nullptr; // opacity
    QCheckBox *StayOnTop = nullptr;
    TEdgeBrowser *Browser = nullptr;
    // Shows a notice in the window's notice panel.
    std::function<void(const QString &title, const QString &text)> Notice;
};

class FloatingOptions : public QObject
{
    Q_OBJECT
public:
    FloatingOptions(const FloatingParts &parts, QObject *parent);

    // The entry of an option, for the menus (text, key, checked, enabled with its reason).
    QAction *Action(FloatingOption option) const { return actions_.at(option); }

    // Each setter does nothing where the option is disabled.
    void SetClickThrough(bool on);
    bool ClickThrough() const { return input_.On; }
    void SetAllWorkspaces(bool on);
    bool AllWorkspaces() const { return allWorkspaces_; }
    void SetOpaqueUnderPointer(bool on);
    bool OpaqueUnderPointer() const { return opaqueUnderPointer_; }
    void SetPageFullScreenInWindow(bool on);
    void SetBarsHidden(bool on);
    bool BarsHidden() const { return barsHidden_; }

    // Moves the slider a tenth of its travel, as the user would.
    void StepOpacity(bool up);

    // Enables or disables the entries for what the window system offers now (a compositor
    // may have come or gone since).
    void UpdateStates();

signals:
    // The slider was moved by a key or the wheel: the window's slider handler runs.
    void SliderStepped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addAction(FloatingOption option, std::function<void(bool)> apply);
    void holdChanged(bool held);
    void applyInput();
    void hover(bool inside);
    void settleHover();
    void scheduleHover(std::optional<qint64> due);
    bool heldByPopup();
    void applyHoverOpacity();
    void applyFullScreenChoice();
    void fullScreenChanged(bool active);
    bool pointerOverWindow() const;

    FloatingParts parts_;
    std::map<FloatingOption, QAction *> actions_;
    ClickThroughInput input_;
    bool passingThrough_ = false; // as last applied to the window
    bool noticeShown_ = false;
    CtrlShiftWatch *hold_ = nullptr;
    bool holdSeen_ = false; // the X server reports the keys
    bool allWorkspaces_ = false;
    bool opaqueUnderPointer_ = false;
    bool pageFullScreenInWindow_ = false;
    bool barsHidden_ = false;
    HoverDebounce hover_;
    QElapsedTimer clock_;
    QTimer *hoverTimer_ = nullptr;
    QPointer<QWidget> watchedPopup_;
    int wheelRest_ = 0;
};
