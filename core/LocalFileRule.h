// Which local files the engine may load for a page: a local page shows its own images and
// styles from its own folder, and nothing else of the disk reaches it.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// What a request for a local file is for.
enum class FileRequest {
    Page, // the top-level document: the user's own choice, or a link the user followed
    Frame,
    Style,
    Script,
    Image,
    Font,
    Media,
    Icon,
    Read, // fetch or XMLHttpRequest: the script gets the file's bytes
    Other, // workers, plugins, prefetches, anything the engine adds later
};

// The absolute path a path really reaches once every symbolic link in it is followed; empty
// when nothing is there. The caller's file system answers; the rule itself reads no disk.
using ResolveLinks = std::function<QString(const QString &path)>;

// The folder a local page owns, as its address says: the folder holding the page, or for a
// folder's own address (ending in "/") that folder itself. Empty for anything but a local file
// of this machine.
QString LocalPageFolder(const QUrl &page);

// Whether the engine may load the local file `file` for `page`, the top-level document it is
// requested for. A page opened as a document is the user's choice. Otherwise a local file is
// loaded only to be shown (image, style, script, font, media, icon), and only from the page's
// own folder or below, both taken with their links resolved, so that a link in the folder
// leads nowhere outside it. A page whose folder is the home folder, `/` or a folder above the
// home folder owns only the files directly in it, not the whole tree below. What would hand a
// script the bytes of a file (fetch, XHR, a frame it could read) is refused, as is anything a
// page from elsewhere asks for. `home` is the user's home folder.
bool LocalFileRequestAllowed(FileRequest kind, const QUrl &file, const QUrl &page,
                             const QString &home, const ResolveLinks &resolve);
