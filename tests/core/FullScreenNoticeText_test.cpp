// The full-screen notice names the page's host, or this page without one, and Escape.
#include "core/FullScreenNoticeText.h"

#include <gtest/gtest.h>

namespace {

TEST(FullScreenNoticeText, NamesTheHostAndEscape)
{
    const struct
    {
        const char *page;
        const char16_t *who;
    } cases[] = {
        { "https://video.example.com/watch?v=1", u"video.example.com" },
        { "http://127.0.0.1:8080/", u"127.0.0.1" },
        { "http://user:pw@example.org/", u"example.org" },
        { "file:///home/u/film.html", u"このページ" },
        { "data:text/html,x", u"このページ" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(FullScreenNoticeText(QUrl(QString::fromUtf8(c.page))),
                  QString::fromUtf16(c.who)
                      + QStringLiteral(" が全画面表示になりました\n"
                                       "全画面表示を終了するには Esc キーを押してください"));
    }
}

} // namespace
