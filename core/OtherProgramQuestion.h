// The question asked before a page's link starts another program of the desktop: who asks (the
// page's host), for what (the link's address) and which program, each as text a hostile page
// can neither stretch, break into lines nor turn around.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The longest shown address, host and program name, in characters the user sees.
constexpr qsizetype ShownAddressLength = 100;
constexpr qsizetype ShownHostLength = 80;
constexpr qsizetype ShownProgramLength = 60;

// The address as the question shows it: without its password; control, format (bidi
// overrides, zero-width) and separator characters other than the plain space as the
// percent-escapes of their UTF-8 bytes; when longer than ShownAddressLength, its start and its
// end with "…" between.
QString ReadableAddress(const QUrl &address);

// The host of the asking page as the question shows it: "このページ" when it has none (a local
// file, data:), the ASCII form in brackets after a host written in other letters (so a look-alike
// shows what it is), cut at its start when too long: a host's end names its owner.
QString ReadableAsker(const QUrl &page);

// The question. `program` is the program's name, empty when the desktop cannot tell, or
// nothing while the desktop is still being asked.
QString OtherProgramQuestion(const QUrl &page, const QUrl &address,
                             const std::optional<QString> &program);
