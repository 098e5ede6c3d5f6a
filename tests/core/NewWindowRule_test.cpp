// Where a page's request for a new window opens, decided in one place, and the local files kept
// out of the windows the view opens for pages.
#include "core/NewWindowRule.h"

#include <gtest/gtest.h>

namespace {

// Checks where a page's request for a new window ends up: in the current view, in a window of its
// own, or nowhere. The decision depends on the address asked for, the page that asks and the
// setting for own windows, and the table varies all three. A second, smaller table checks which
// page addresses rule out own windows altogether. These two constants are the usual requesters,
// one from the web and one from the local disk.
const char *const WebPage = "https://example.com/page";
const char *const LocalPage = "file:///home/u/Downloads/invoice.html";

// Turns the place into a word, so a failed comparison reads `view` against `nowhere` instead of
// two numbers.
const char *placeName(NewWindowPlace place)
{
    switch (place) {
    case NewWindowPlace::View:
        return "view";
    case NewWindowPlace::OwnWindow:
        return "own window";
    case NewWindowPlace::Nowhere:
        return "nowhere";
    }
    // Reached only for a value that none of the cases names; without it the function could end
    // with no return value.
    return "?";
}

TEST(DecideNewWindow, WebAddressesInPlaceOwnWindowsWhenWantedNeverForLocalFiles)
{
    const struct
    {
        const char *address;
        const char *requester;
        bool ownWindows;
        NewWindowPlace place;
    } cases[] = {
        // OpenNewWindow clear: only web addresses open, in place.
        { "http://127.0.0.1:8080/next", WebPage, false, NewWindowPlace::View },
        { "https://example.com/", WebPage, false, NewWindowPlace::View },
        { "HTTPS://EXAMPLE.COM/a?b#c", WebPage, false, NewWindowPlace::View },
        { "data:text/html,<title>x</title>", WebPage, false, NewWindowPlace::Nowhere },
        { "data:text/html;base64,PGgxPng8L2gxPg==", WebPage, false, NewWindowPlace::Nowhere },
        { "file:///etc/passwd", WebPage, false, NewWindowPlace::Nowhere },
        { "javascript:alert(1)", WebPage, false, NewWindowPlace::Nowhere },
        { "about:blank", WebPage, false, NewWindowPlace::Nowhere },
        { "blob:https://example.com/1234", WebPage, false, NewWindowPlace::Nowhere },
        { "view-source:https://example.com/", WebPage, false, NewWindowPlace::Nowhere },
        { "filesystem:https://example.com/temporary/x", WebPage, false, NewWindowPlace::Nowhere },
        { "ssh://host", WebPage, false, NewWindowPlace::Nowhere },
        { "http:///nohost", WebPage, false, NewWindowPlace::Nowhere },
        { "", WebPage, false, NewWindowPlace::Nowhere },
        // OpenNewWindow ticked: the view's own windows, but never for a local file.
        { "https://example.com/", WebPage, true, NewWindowPlace::OwnWindow },
        { "about:blank", WebPage, true, NewWindowPlace::OwnWindow },
        { "data:text/html,x", WebPage, true, NewWindowPlace::OwnWindow },
        { "file:///etc/passwd", WebPage, true, NewWindowPlace::Nowhere },
        { "FILE:///home/u/.ssh/id_rsa", WebPage, true, NewWindowPlace::Nowhere },
        { "file://server/share/a.html", WebPage, true, NewWindowPlace::Nowhere },
        // A local page gets no window of its own, ticked or not.
        { "about:blank", LocalPage, true, NewWindowPlace::Nowhere },
        { "https://example.com/", LocalPage, true, NewWindowPlace::View },
        { "https://example.com/", LocalPage, false, NewWindowPlace::View },
        { "file:///home/u/Downloads/other.html", LocalPage, true, NewWindowPlace::Nowhere },
        { "data:text/html,x", LocalPage, true, NewWindowPlace::Nowhere },
        // A blank requester (a window's first document) is not a local page.
        { "https://example.com/", "", true, NewWindowPlace::OwnWindow },
    };
    for (const auto &c : cases) {
        // The trace names all three inputs, because the same address appears in several rows with
        // different results.
        SCOPED_TRACE(std::string(c.address) + " from " + c.requester
                     + (c.ownWindows ? ", ticked" : ", clear"));
        EXPECT_STREQ(placeName(DecideNewWindow(QUrl(QString::fromUtf8(c.address)),
                                               QUrl(QString::fromUtf8(c.requester)), c.ownWindows)),
                     placeName(c.place));
    }
}

// A file address counts with or without a host. An empty address does not, which agrees with the
// blank requester above still getting its own window.
TEST(ExcludesOwnWindows, LocalFilesOnly)
{
    const struct
    {
        const char *address;
        bool excludes;
    } cases[] = {
        { "file:///home/u/a.html", true },
        { "file:///", true },
        { "file://server/share/a.html", true },
        { "https://example.com/", false },
        { "about:blank", false },
        { "data:text/html,x", false },
        { "", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(ExcludesOwnWindows(QUrl(QString::fromUtf8(c.address))), c.excludes);
    }
}

} // namespace
