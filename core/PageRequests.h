// What a page may reach beyond its own document: which new-window requests open in the view,
// and which links belong to another program of the desktop.
#pragma once

#include <QString>
#include <QUrl>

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

// Whether the engine may load the local file `file` for `page`, the top-level document it is
// requested for. A page opened as a document is the user's choice. Otherwise a local file is
// loaded only to be shown (image, style, script, font, media, icon), and only from the page's
// own folder or below, so a local page shows its own images and styles; what would hand a
// script the bytes of a file (fetch, XHR, a frame it could read) is refused, as is anything a
// page from elsewhere asks for.
bool LocalFileRequestAllowed(FileRequest kind, const QUrl &file, const QUrl &page);

// A new-window request opens in the view itself only for a web address (http or https); the
// engine refuses a page's own top-level loads of data:, file: and the like, and a load the
// browser started for the page must not get round that.
bool OpensInPlace(const QUrl &address);

// True when the web engine would hand the address to another program of the desktop: its
// scheme is none of those the engine shows itself.
bool BelongsToAnotherProgram(const QUrl &address);
