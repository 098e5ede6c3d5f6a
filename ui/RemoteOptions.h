// The window's options as other programs set them over the session bus (Quillmoor --on-top
// off): each request is read with the command line's own parser, never trusted, carried out
// through the option's own action, the one its menu entry and key use, and answered once done.
#pragma once

#include "core/OptionCommand.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <functional>
#include <memory>

class QAction;

class RemoteOptions : public QObject, protected QDBusContext
{
    Q_OBJECT
public:
    // What the window offers.
    struct Target
    {
        // The action behind an option, or null where the window has none. It says whether the
        // option is on (checked), whether it can be used here (enabled) and, when not, why (its
        // tooltip); an on/off option is switched by triggering it. For the opacity, the action
        // of its keys, which work wherever the slider does.
        std::function<QAction *(WindowOption option)> Action;
        // Sets the opacity slider to a position (50 to 255) as if the user had moved it.
        std::function<void(int position)> SetOpacity;
        // Runs a change as the window runs its own handlers (after a title lookup that waits,
        // inside the error guard); at once when not set.
        std::function<void(std::function<void()> change)> Run;
    };

    explicit RemoteOptions(Target target, QObject *parent = nullptr);
    ~RemoteOptions() override;

    // Offers the options on the bus, under a name of this connection's own so that every
    // copy is reached. False when there is no bus or it refused.
    bool Register(const QDBusConnection &bus);
    // The name taken on the bus, once registered.
    QString ServiceName() const { return service_; }

public slots:
    // The bus method: (option, value) as on the command line, "on-top" and "off".
    Q_SCRIPTABLE void Set(const QString &option, const QString &value);

private:
    std::shared_ptr<const Target> target_;
    std::unique_ptr<QDBusConnection> bus_;
    QString service_;
};
