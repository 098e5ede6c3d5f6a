// Which local files a page may load: what it shows from its own folder, links resolved, and
// nothing below the home folder or `/` for a page that sits there.
#include "core/LocalFileRule.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// A small file system: every path listed exists, and a link lists where it leads. A path below
// a linked folder goes through the link.
class FakeDisk
{
public:
    // The list has to name folders as well as files, since a parent folder is not added by itself.
    FakeDisk(std::initializer_list<QString> files, QHash<QString, QString> links)
        : links_(std::move(links))
    {
        for (const QString &f : files)
            files_.insert(f);
    }

    // Builds the path part by part and swaps in a link's target as soon as the path so far is a
    // link. For `/home/u/Downloads/up/Pictures/me.png` the fourth part gives `/home/u`, and the
    // rest then leads to `/home/u/Pictures/me.png`. A `..` is treated as an ordinary name, so such
    // a path is not found unless it was cleaned beforehand.
    QString Resolve(const QString &path) const
    {
        QString done;
        // Skipping empty parts drops the leading slash and also a trailing one, so `/home/u/`
        // resolves like `/home/u`.
        for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
            done += u'/' + part;
            // A link may lead to another link. The limit of eight hops ends the loop when links
            // point at each other.
            for (int hops = 0; links_.contains(done) && hops < 8; ++hops)
                done = links_.value(done);
        }
        // `/` has no parts, so the loop leaves nothing behind and the root must be put back.
        if (done.isEmpty())
            done = QStringLiteral("/");
        // An empty string stands for a path that does not exist.
        return files_.contains(done) ? done : QString();
    }

    // The returned function keeps a pointer to this object, so the disk must outlive it. The
    // shared Disk below lives as long as the program.
    ResolveLinks Resolver() const
    {
        return [this](const QString &path) { return Resolve(path); };
    }

private:
    QSet<QString> files_;
    // Maps a link's full path to its target. Targets must be absolute too, because Resolve
    // replaces the whole path so far with them.
    QHash<QString, QString> links_;
};

const QString Home = QStringLiteral("/home/u");

// `Downloads2` is here because its name starts with that of `Downloads`. `gone.png` is left out on
// purpose to serve as the missing file. Some pages used below, such as `Downloads/invoice.html`,
// are not listed either, yet their images are expected to load: it is the page's folder that has
// to resolve, not the page.
const FakeDisk Disk {
    { "/",
      "/home",
      "/home/u",
      "/home/u/Downloads",
      "/home/u/Downloads/own.png",
      "/home/u/Downloads/css",
      "/home/u/Downloads/css/a.css",
      "/home/u/Downloads/a.js",
      "/home/u/Downloads/f.woff",
      "/home/u/Downloads/v.webm",
      "/home/u/Downloads/favicon.ico",
      "/home/u/Downloads/secret.txt",
      "/home/u/Downloads/w.js",
      "/home/u/.ssh",
      "/home/u/.ssh/id_rsa",
      "/home/u/Pictures",
      "/home/u/Pictures/me.png",
      "/home/u/Downloads2",
      "/home/u/Downloads2/a.png",
      "/home/u/beside.png",
      "/home/u/invoice.html",
      "/data",
      "/data/shared",
      "/data/shared/own.png",
      "/top.png",
      "/etc",
      "/etc/passwd",
      "/home/u/Downloads/album",
      "/home/u/Downloads/album/p.png" },
    {
        // an unpacked archive's link out of its folder
        { "/home/u/Downloads/photo.png", "/home/u/Pictures/me.png" },
        { "/home/u/Downloads/up", "/home/u" },
        // a link inside the folder that stays inside it
        { "/home/u/Downloads/same.png", "/home/u/Downloads/own.png" },
        // the page's folder reached through a link: its own files are still its own
        { "/home/u/Shared", "/data/shared" },
        { "/home/u/tolink.png", "/home/u/Pictures/me.png" },
    }
};

// Two conditions must both hold: the kind is one the page displays or runs, and the file is in the
// page's folder. Read, Frame and Other are refused even for a file right beside the page, as the
// page could otherwise get at its contents. `Downloads2/a.png` shows that comparing bare text
// prefixes is not enough. Page is the exception: opening a file as the page itself is not bound to
// a folder.
TEST(LocalFileRequestAllowed, OnlyShownFilesFromThePagesOwnFolder)
{
    const char *const downloads = "file:///home/u/Downloads/invoice.html";
    const struct
    {
        const char *name;
        FileRequest kind;
        const char *file;
        const char *page;
        bool allowed;
    } cases[] = {
        { "own image", FileRequest::Image, "file:///home/u/Downloads/own.png", downloads, true },
        { "own style below", FileRequest::Style, "file:///home/u/Downloads/css/a.css", downloads,
          true },
        { "own script", FileRequest::Script, "file:///home/u/Downloads/a.js", downloads, true },
        { "own font", FileRequest::Font, "file:///home/u/Downloads/f.woff", downloads, true },
        { "own video", FileRequest::Media, "file:///home/u/Downloads/v.webm", downloads, true },
        { "icon", FileRequest::Icon, "file:///home/u/Downloads/favicon.ico", downloads, true },
        { "fetch beside", FileRequest::Read, "file:///home/u/Downloads/secret.txt", downloads,
          false },
        { "fetch elsewhere", FileRequest::Read, "file:///home/u/.ssh/id_rsa", downloads, false },
        { "frame beside", FileRequest::Frame, "file:///home/u/Downloads/secret.txt", downloads,
          false },
        { "worker", FileRequest::Other, "file:///home/u/Downloads/w.js", downloads, false },
        { "style above", FileRequest::Style, "file:///home/u/.ssh/id_rsa", downloads, false },
        { "image elsewhere", FileRequest::Image, "file:///home/u/Pictures/me.png", downloads,
          false },
        { "dot-dot out", FileRequest::Image, "file:///home/u/Downloads/../Pictures/me.png",
          downloads, false },
        { "folder name prefix", FileRequest::Image, "file:///home/u/Downloads2/a.png", downloads,
          false },
        { "file on another host", FileRequest::Image, "file://server/home/u/Downloads/own.png",
          downloads, false },
        { "for a web page", FileRequest::Image, "file:///home/u/Downloads/own.png",
          "https://example.com/", false },
        { "for a page on another host", FileRequest::Image, "file:///home/u/Downloads/own.png",
          "file://server/home/u/Downloads/invoice.html", false },
        { "missing file", FileRequest::Image, "file:///home/u/Downloads/gone.png", downloads,
          false },
        { "opened as the page", FileRequest::Page, "file:///home/u/.ssh/id_rsa", downloads, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The home folder and the link lookup are passed in, so the expected results rest on the
        // fake disk and not on the machine running the test.
        EXPECT_EQ(LocalFileRequestAllowed(c.kind, QUrl(QString::fromUtf8(c.file)),
                                          QUrl(QString::fromUtf8(c.page)), Home, Disk.Resolver()),
                  c.allowed);
    }
}

// An image the page asks for, and whether the rule lets it load.
struct ImageCase
{
    const char *name;
    const char *file;
    const char *page;
    bool allowed;
};

// The kind is fixed to Image, which is allowed when the folder is right, so a refusal here comes
// from the folder rule.
void ExpectImages(std::initializer_list<ImageCase> cases)
{
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LocalFileRequestAllowed(FileRequest::Image, QUrl(QString::fromUtf8(c.file)),
                                          QUrl(QString::fromUtf8(c.page)), Home, Disk.Resolver()),
                  c.allowed);
    }
}

// Both sides are resolved before they are compared. `photo.png` lies in Downloads by name but
// leads to Pictures, so it is refused. A page in `/home/u/Shared` really sits in `/data/shared`,
// so its image loads under either path.
TEST(LocalFileRequestAllowed, LinksAreFollowedBeforeTheFolderRule)
{
    const char *const downloads = "file:///home/u/Downloads/invoice.html";
    ExpectImages({
        { "link out of the folder", "file:///home/u/Downloads/photo.png", downloads, false },
        { "through a linked folder", "file:///home/u/Downloads/up/Pictures/me.png", downloads,
          false },
        { "link that stays inside", "file:///home/u/Downloads/same.png", downloads, true },
        { "page in a linked folder, its own image", "file:///home/u/Shared/own.png",
          "file:///home/u/Shared/page.html", true },
        { "page in a linked folder, the same image by its real path", "file:///data/shared/own.png",
          "file:///home/u/Shared/page.html", true },
    });
}

// A page in home or at `/` gets the files directly beside it and nothing deeper. A page in `/home`
// is held to the same limit, since everything in home lies below it. `tolink.png` sits beside the
// page but resolves into Pictures, so it counts as deeper.
TEST(LocalFileRequestAllowed, HomeRootAndFolderAddresses)
{
    ExpectImages({
        { "page in home, beside it", "file:///home/u/beside.png", "file:///home/u/invoice.html",
          true },
        { "page in home, a folder below", "file:///home/u/Pictures/me.png",
          "file:///home/u/invoice.html", false },
        { "page in home, deeper", "file:///home/u/Downloads/css/a.css",
          "file:///home/u/invoice.html", false },
        { "page in home, a link beside it to below", "file:///home/u/tolink.png",
          "file:///home/u/invoice.html", false },
        { "home's own address", "file:///home/u/Pictures/me.png", "file:///home/u/", false },
        { "home's own address, beside", "file:///home/u/beside.png", "file:///home/u/", true },
        { "page above home", "file:///home/u/beside.png", "file:///home/index.html", false },
        { "page at /, beside it", "file:///top.png", "file:///index.html", true },
        { "page at /, below it", "file:///etc/passwd", "file:///index.html", false },
        { "the root's own address", "file:///etc/passwd", "file:///", false },
        { "a folder's address owns that folder", "file:///home/u/Downloads/album/p.png",
          "file:///home/u/Downloads/album/", true },
        { "a folder's address, not its parent", "file:///home/u/Downloads/own.png",
          "file:///home/u/Downloads/album/", false },
    });
}

// The final slash decides: `Downloads/` is the folder itself, while `Downloads` is taken as a file
// in `/home/u`. `..` is worked out from the text, so `a/../b/page.html` gives `b`. A web address
// or a file address with a host has no local folder and gives an empty string.
TEST(LocalPageFolder, TheFolderHoldingThePageOrTheFolderItself)
{
    const struct
    {
        const char *page;
        const char *folder;
    } cases[] = {
        { "file:///home/u/Downloads/invoice.html", "/home/u/Downloads" },
        { "file:///home/u/Downloads/", "/home/u/Downloads" },
        { "file:///home/u/Downloads", "/home/u" },
        { "file:///index.html", "/" },
        { "file:///", "/" },
        { "file:///home/u/a/../b/page.html", "/home/u/b" },
        { "file://server/share/page.html", "" },
        { "https://example.com/page.html", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(LocalPageFolder(QUrl(QString::fromUtf8(c.page))), QString::fromUtf8(c.folder));
    }
}

} // namespace
