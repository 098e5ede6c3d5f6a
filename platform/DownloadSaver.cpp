// Accepting downloads: the folder, a free file name, and the names held by running downloads.
#include "platform/DownloadSaver.h"

#include "core/DownloadFileName.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

// The profile's own child list serves as the registry, so a repeated call finds the first saver. A
// second one would handle each download request twice.
DownloadSaver *DownloadSaver::For(QWebEngineProfile *profile)
{
    if (auto *saver = profile->findChild<DownloadSaver *>(QString(), Qt::FindDirectChildrenOnly))
        return saver;
    return new DownloadSaver(profile);
}

DownloadSaver::DownloadSaver(QWebEngineProfile *profile) : QObject(profile)
{
    connect(profile, &QWebEngineProfile::downloadRequested, this, &DownloadSaver::handleRequest);
}

QString DownloadSaver::Folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

// Folder, name and reservation are settled before accept(); each failure cancels the download and
// emits Refused instead of Started.
void DownloadSaver::handleRequest(QWebEngineDownloadRequest *download)
{
    const QString folder = Folder();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        download->cancel();
        emit Refused(download,
                     QStringLiteral("ダウンロード先のフォルダー %1 を作成できません")
                         .arg(QDir::toNativeSeparators(folder)));
        return;
    }
    const QDir dir(folder);
    // A name is taken if a running download holds its path or something lies there. exists()
    // follows links and reports a dangling one as absent, hence the separate isSymLink() test.
    const QString name
        = FreeFileName(SafeDownloadName(download->suggestedFileName()), [&](const QString &n) {
              const QString path = dir.filePath(n);
              return reserved_.contains(path) || QFileInfo::exists(path)
                  || QFileInfo(path).isSymLink();
          });
    if (name.isEmpty()) {
        download->cancel();
        emit Refused(download, QStringLiteral("保存する名前が見つかりません"));
        return;
    }
    const QString path = dir.filePath(name);
    reserved_.insert(path);
    // The path is captured by value because the lambda runs long after this call returns.
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this,
            [this, path] { reserved_.remove(path); });
    // Qt WebEngine takes the folder and name only before accept().
    download->setDownloadDirectory(folder);
    download->setDownloadFileName(name);
    download->accept();
    emit Started(download);
}
