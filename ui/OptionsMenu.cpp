// Builds the options menu once from the options' actions and opens it where it is asked for.
#include "ui/OptionsMenu.h"

#include "core/FloatingOptions.h"
#include "platform/TEdgeBrowser.h"
#include "ui/FloatingOptions.h"

#include <QAction>
#include <QMenu>
#include <QWebEngineView>

namespace {
const QString MenuTitle = QStringLiteral("ウィンドウのオプション");
} // namespace

OptionsMenu::OptionsMenu(FloatingOptions *options, QWidget *bottomBar, TEdgeBrowser *browser)
    : QObject(options), options_(options), bottomBar_(bottomBar), browser_(browser)
{
    menu_ = new QMenu(MenuTitle);
    menu_->setObjectName(QStringLiteral("OptionsMenu"));
    menu_->setAccessibleName(MenuTitle);
    menu_->setToolTipsVisible(true);
    for (const FloatingEntry &entry : FloatingEntries()) {
        // Groups: what the window does with input, its place, its look, the page.
        if (entry.Option == FloatingOption::OpacityUp
            || entry.Option == FloatingOption::PageFullScreenInWindow)
            menu_->addSeparator();
        menu_->addAction(options->Action(entry.Option));
    }
    // The compositor may have come or gone since the last time.
    connect(menu_, &QMenu::aboutToShow, options, &FloatingOptions::UpdateStates);

    bottomBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bottomBar, &QWidget::customContextMenuRequested, this, &OptionsMenu::showOnBar);
    connect(browser, &TEdgeBrowser::Created, this, &OptionsMenu::attachToPage);
    attachToPage();
}

OptionsMenu::~OptionsMenu()
{
    // Not a child of a widget: a submenu shared by short-lived page menus.
    delete menu_;
}

void OptionsMenu::showOnBar(const QPoint &pos)
{
    // Only the bar's empty area: its controls are left alone.
    if (bottomBar_ && !bottomBar_->childAt(pos))
        menu_->popup(bottomBar_->mapToGlobal(pos));
}

void OptionsMenu::attachToPage()
{
    QWebEngineView *view = browser_ ? browser_->View() : nullptr;
    if (!view || view->contextMenuPolicy() == Qt::CustomContextMenu)
        return;
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &OptionsMenu::showOnPage);
}

void OptionsMenu::showOnPage(const QPoint &pos)
{
    QWebEngineView *view = browser_ ? browser_->View() : nullptr;
    if (!view)
        return;
    // The engine's own menu for what was clicked, with the options below it.
    QMenu *menu = view->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    menu->addMenu(menu_);
    menu->popup(view->mapToGlobal(pos));
}
