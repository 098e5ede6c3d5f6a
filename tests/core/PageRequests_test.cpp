// Which page requests open in the view, and which go to another program.
#include "core/PageRequests.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalFileRequestAllowed, OnlyShownFilesFromThePagesOwnFolder)
{
    const QUrl page(QStringLiteral("file:///home/u/Downloads/invoice.html"));
    const struct
    {
        const char *name;
        FileRequest kind;
        const char *file;
        const char *page;
        bool allowed;
    } cases[] = {
        { "own image", FileRequest::Image, "file:///home/u/Downloads/own.png", nullptr, true },
        { "own style below", FileRequest::Style, "file:///home/u/Downloads/css/a.css", nullptr,
          true },
        { "own script", FileRequest::Script, "file:///home/u/Downloads/a.js", nullptr, true },
        { "own font", FileRequest::Font, "file:///home/u/Downloads/f.woff", nullptr, true },
        { "own video", FileRequest::Media, "file:///home/u/Downloads/v.webm", nullptr, true },
        { "icon", FileRequest::Icon, "file:///home/u/Downloads/favicon.ico", nullptr, true },
        { "fetch beside", FileRequest::Read, "file:///home/u/Downloads/secret.txt", nullptr,
          false },
        { "fetch elsewhere", FileRequest::Read, "file:///home/u/.ssh/id_rsa", nullptr, false },
        { "frame beside", FileRequest::Frame, "file:///home/u/Downloads/secret.txt", nullptr,
          false },
        { "worker", FileRequest::Other, "file:///home/u/Downloads/w.js", nullptr, false },
        { "style above", FileRequest::Style, "file:///home/u/.ssh/id_rsa", nullptr, false },
        { "image elsewhere", FileRequest::Image, "file:///home/u/Pictures/me.png", nullptr, false },
        { "dot-dot out", FileRequest::Image, "file:///home/u/Downloads/../Pictures/me.png", nullptr,
          false },
        { "folder name prefix", FileRequest::Image, "file:///home/u/Downloads2/a.png", nullptr,
          false },
        { "file on another host", FileRequest::Image, "file://server/home/u/Downloads/a.png",
          nullptr, false },
        { "for a web page", FileRequest::Image, "file:///home/u/Downloads/own.png",
          "https://example.com/", false },
        { "opened as the page", FileRequest::Page, "file:///home/u/.ssh/id_rsa", nullptr, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LocalFileRequestAllowed(c.kind, QUrl(QString::fromUtf8(c.file)),
                                          c.page ? QUrl(QString::fromUtf8(c.page)) : page),
                  c.allowed);
    }
}

TEST(OpensInPlace, OnlyWebAddresses)
{
    const struct
    {
        const char *address;
        bool inPlace;
    } cases[] = {
        { "http://127.0.0.1:8080/next", true },
        { "https://example.com/", true },
        { "HTTPS://EXAMPLE.COM/a?b#c", true },
        { "data:text/html,<title>x</title>", false },
        { "data:text/html;base64,PGgxPng8L2gxPg==", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "about:blank", false },
        { "blob:https://example.com/1234", false },
        { "view-source:https://example.com/", false },
        { "filesystem:https://example.com/temporary/x", false },
        { "ssh://host", false },
        { "", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(OpensInPlace(QUrl(QString::fromUtf8(c.address))), c.inPlace);
    }
}

TEST(BelongsToAnotherProgram, SchemesTheEngineDoesNotShow)
{
    const struct
    {
        const char *address;
        bool other;
    } cases[] = {
        { "ssh://user@host", true },
        { "smb://server/share", true },
        { "steam://run/10", true },
        { "vscode://file/home/u/x", true },
        { "mailto:someone@example.com", true },
        { "tel:+81312345678", true },
        { "x-qm-test:hello", true },
        { "ftp://example.com/file", true }, // the engine no longer shows ftp
        { "X-QM-TEST:Hello", true },
        { "http://example.com/", false },
        { "https://example.com/", false },
        { "file:///tmp/a.html", false },
        { "data:text/plain,a", false },
        { "blob:https://example.com/1", false },
        { "about:blank", false },
        { "javascript:void(0)", false },
        { "view-source:https://example.com/", false },
        { "chrome-error://chromewebdata/", false },
        { "qrc:/page.html", false },
        { "", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(BelongsToAnotherProgram(QUrl(QString::fromUtf8(c.address))), c.other);
    }
}

} // namespace
