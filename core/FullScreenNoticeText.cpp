// The full-screen notice's text.
#include "core/FullScreenNoticeText.h"

namespace {

const QString ThisPage = QStringLiteral("このページ");

} // namespace

QString FullScreenNoticeText(const QUrl &page)
{
    const QString host = page.host();
    // A page such as about:blank has no host; without the fallback the notice's first sentence
    // would lack its subject.
    const QString who = host.isEmpty() ? ThisPage : host;
    return QStringLiteral("%1 が全画面表示になりました\n"
                          "全画面表示を終了するには Esc キーを押してください")
        .arg(who);
}
