// The options menu: on the bottom bar's empty area, and as a submenu of the page's own context
// menu, the one menu left when the bars are hidden. Entries show their keys, and a disabled
// one its reason as its tooltip.
#pragma once

#include <QObject>
#include <QPointer>

class FloatingOptions;
class QMenu;
class QPoint;
class QWidget;
class TEdgeBrowser;

class OptionsMenu : public QObject
{
    Q_OBJECT
public:
    OptionsMenu(FloatingOptions *options, QWidget *bottomBar, TEdgeBrowser *browser);
    ~OptionsMenu() override;

    QMenu *Menu() const { return menu_; }

private:
    void showOnBar(const QPoint &pos);
    void attachToPage();
    void showOnPage(const QPoint &pos);

    FloatingOptions *options_;
    QPointer<QWidget> bottomBar_;
    QPointer<TEdgeBrowser> browser_;
    QMenu *menu_ = nullptr;
};
