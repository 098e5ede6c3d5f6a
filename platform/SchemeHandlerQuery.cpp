// Asking xdg-mime for the handler's entry, in a process group of its own so that a stop ends
// what it started too, and reading the entry's name.
#include "platform/SchemeHandlerQuery.h"

#include "core/DesktopEntry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <unistd.h>

namespace {

constexpr qint64 EntrySizeLimit = 1 << 20;
constexpr qint64 AnswerSizeLimit = 4096;

bool IsSchemeName(const QString &scheme)
{
    if (scheme.isEmpty())
        return false;
    for (QChar c : scheme) {
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+'
            || c == u'-' || c == u'.';
        if (!ok)
            return false;
    }
    return true;
}

// xdg-mime is a shell script that starts further tools (gio, kreadconfig…): killing the
// script alone would leave them running.
void StopGroup(QProcess &tool)
{
    if (tool.state() == QProcess::NotRunning)
        return; // its number may belong to another process by now
    const qint64 pid = tool.processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    tool.kill();
}

QString NameFromEntry(const QString &entryId)
{
    const QString fallback = entryId.chopped(int(qstrlen(".desktop")));
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entryId);
    // Only a regular file: opening a FIFO put there would wait for a writer.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return fallback;
    QFile entry(path);
    if (!entry.open(QIODevice::ReadOnly))
        return fallback;
    const QString name
        = DesktopEntryName(QString::fromUtf8(entry.read(EntrySizeLimit)), QLocale().name());
    return name.isEmpty() ? fallback : name;
}

} // namespace

SchemeHandlerQuery::SchemeHandlerQuery(const QString &scheme, QObject *parent) : QObject(parent)
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        if (tool_)
            StopGroup(*tool_);
        answer({});
    });
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!IsSchemeName(scheme) || tool.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this] { answer({}); }, Qt::QueuedConnection);
        return;
    }
    tool_ = new QProcess(this);
    tool_->setProcessChannelMode(QProcess::SeparateChannels);
    tool_->setStandardInputFile(QProcess::nullDevice());
    tool_->setStandardErrorFile(QProcess::nullDevice());
    tool_->setChildProcessModifier([] { ::setpgid(0, 0); });
    connect(tool_, &QProcess::finished, this, &SchemeHandlerQuery::finished);
    connect(tool_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            answer({});
    });
    tool_->start(tool,
                 { QStringLiteral("query"), QStringLiteral("default"),
                   QStringLiteral("x-scheme-handler/") + scheme });
    deadline_.start(TimeoutMs);
}

SchemeHandlerQuery::~SchemeHandlerQuery()
{
    if (!tool_ || tool_->state() == QProcess::NotRunning)
        return;
    // QProcess's own destructor would wait for the tool; a stopped one ends at once, and its
    // process object goes with it, owned by the application meanwhile.
    QProcess *tool = tool_;
    tool->disconnect(this);
    StopGroup(*tool);
    tool->setParent(QCoreApplication::instance());
    connect(tool, &QProcess::finished, tool, &QObject::deleteLater);
}

void SchemeHandlerQuery::finished()
{
    if (answered_)
        return;
    if (tool_->exitStatus() != QProcess::NormalExit || tool_->exitCode() != 0) {
        answer({});
        return;
    }
    const QString entryId
        = QString::fromUtf8(tool_->read(AnswerSizeLimit)).section(u'\n', 0, 0).trimmed();
    if (!entryId.endsWith(QLatin1String(".desktop")) || entryId.contains(u'/')) {
        answer({});
        return;
    }
    answer(NameFromEntry(entryId));
}

void SchemeHandlerQuery::answer(const QString &program)
{
    if (answered_)
        return;
    answered_ = true;
    deadline_.stop();
    emit Answered(program);
}
