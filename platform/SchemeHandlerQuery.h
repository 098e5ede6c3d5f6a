// The name of the program the desktop starts for a link's scheme, as the desktop's own tools
// (xdg-utils) find it: the default handler's desktop entry and the name it gives itself. Asked
// without blocking the window's thread, and never for longer than a few seconds.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QProcess;

class SchemeHandlerQuery : public QObject
{
    Q_OBJECT
public:
    // How long the desktop's tool may take before it is stopped and no name is given.
    static constexpr int TimeoutMs = 3000;

    // Starts asking at once; Answered follows from the event loop, exactly once, unless the
    // query is deleted first.
    explicit SchemeHandlerQuery(const QString &scheme, QObject *parent = nullptr);
    // A tool still running is stopped and left to end on its own; nothing waits for it.
    ~SchemeHandlerQuery() override;

signals:
    // The program's name; empty when the desktop names no handler or cannot be asked in time.
    void Answered(const QString &program);

private:
    void finished();
    void answer(const QString &program);

    QPointer<QProcess> tool_;
    QTimer deadline_;
    bool answered_ = false;
};
