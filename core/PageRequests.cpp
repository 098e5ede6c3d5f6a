// Scheme decisions, the other-program question and the full-screen notice text.
#include "core/PageRequests.h"

#include <QStringList>

namespace {

// Schemes the engine shows or handles itself; a link with any other goes to the desktop.
const QStringList EngineSchemes
    = { QStringLiteral("http"),         QStringLiteral("https"),       QStringLiteral("file"),
        QStringLiteral("data"),         QStringLiteral("blob"),        QStringLiteral("about"),
        QStringLiteral("javascript"),   QStringLiteral("filesystem"),  QStringLiteral("ws"),
        QStringLiteral("wss"),          QStringLiteral("view-source"), QStringLiteral("chrome"),
        QStringLiteral("chrome-error"), QStringLiteral("devtools"),    QStringLiteral("qrc") };

const QString ThisPage = QStringLiteral("このページ");
const QString ADesktopProgram = QStringLiteral("デスクトップのプログラム");

} // namespace

bool BelongsToAnotherProgram(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    return !scheme.isEmpty() && !EngineSchemes.contains(scheme);
}

QString OtherProgramQuestion(const QString &scheme, const QString &program)
{
    const QString name = program.trimmed().isEmpty() ? ADesktopProgram : program.trimmed();
    return QStringLiteral("このページが「%1」を開こうとしています（%2: のリンク）。\n"
                          "開きますか？")
        .arg(name, scheme);
}

QString FullScreenNoticeText(const QUrl &page)
{
    const QString host = page.host();
    const QString who = host.isEmpty() ? ThisPage : host;
    return QStringLiteral("%1 が全画面表示になりました\n"
                          "全画面表示を終了するには Esc キーを押してください")
        .arg(who);
}

QString DesktopEntryName(const QString &entryText, const QString &language)
{
    const QString base = language.section(QLatin1Char('_'), 0, 0);
    QString plain, full, short_;
    bool inEntry = false;
    for (const QString &raw : entryText.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inEntry || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Name"))
            plain = value;
        else if (!language.isEmpty() && key == QStringLiteral("Name[%1]").arg(language))
            full = value;
        else if (!base.isEmpty() && key == QStringLiteral("Name[%1]").arg(base))
            short_ = value;
    }
    if (!full.isEmpty())
        return full;
    if (!short_.isEmpty())
        return short_;
    return plain;
}
