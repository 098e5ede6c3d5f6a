// Saves every download of a browser profile into the user's download folder under the name the
// page suggests, numbered when that name is taken, so no file is ever overwritten.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class QWebEngineDownloadRequest;
class QWebEngineProfile;

class DownloadSaver : public QObject
{
    Q_OBJECT
public:
    // The one saver of profile, made on first use and owned by the profile.
    static DownloadSaver *For(QWebEngineProfile *profile);

    // The folder downloads go to: the platform's download location, looked up each time.
    static QString Folder();

signals:
    // A download was accepted and runs; its signals tell progress and the end.
    void Started(QWebEngineDownloadRequest *download);
    // A download could not be given a place and was cancelled; reason is for the user.
    void Refused(QWebEngineDownloadRequest *download, const QString &reason);

private:
    explicit DownloadSaver(QWebEngineProfile *profile);
    void handleRequest(QWebEngineDownloadRequest *download);

    // Paths given to downloads still running: taken even before their file appears.
    QSet<QString> reserved_;
};
