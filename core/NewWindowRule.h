// Where a page's request for a new window opens, and what the windows the view opens for
// pages may show.
#pragma once

#include <QUrl>

enum class NewWindowPlace {
    View, // the view that asked opens the address in place of its page
    OwnWindow, // a window of the view's own opens for it
    Nowhere, // nothing opens
};

// Where a new-window request for `address`, made by the page at `requester`, opens.
// `ownWindows`: whether windows of the view's own are wanted (the user ticked OpenNewWindow).
// - A local file opens nowhere: a window showing it would be its opener's to read.
// - A local page gets no window of its own: that window would share its origin, and anything
//   the page put there would outlive it. Its requests go as if OpenNewWindow were clear.
// - Otherwise the wanted windows open; without them only a web address (http or https) opens
//   in place, since the engine refuses a page's own top-level loads of data:, file: and the
//   like, and a load the browser started for the page must not get round that.
NewWindowPlace DecideNewWindow(const QUrl &address, const QUrl &requester, bool ownWindows);

// True for an address that no window of the view's own may show, nor stay open beside while
// the main view shows it: a local file. A window showing one would be its opener's to read;
// and a local page could find a window beside it by name, make the window its own and plant a
// script there that reads the next local file the view shows.
bool ExcludesOwnWindows(const QUrl &address);
