// The window's options as other programs set them over the session bus (Quillmoor --on-top
// off): each request is read with the command line's own parser, never trusted, applied
// through the hooks the program wires to the window, and answered once it has been applied.
#pragma once

#include "core/OptionCommand.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <functional>
#include <memory>

class RemoteOptions : public QObject, protected QDBusContext
{
    Q_OBJECT
public:
    // One on/off option of the window. Without Set the window does not offer it; Set is called
    // only to change the state.
    struct Switch
    {
        std::function<bool()> State;
        std::function<void(bool on)> Set;
    };
    // What the window offers: its options, why one cannot be set here, and how a change runs.
    struct Target
    {
        Switch ClickThrough;
        Switch AllWorkspaces;
        Switch OnTop;
        // Sets the opacity slider to a position (50 to 255) as if the user had moved it.
        std::function<void(int position)> SetOpacity;
        // Why the option cannot be set on this desktop; empty when it can.
        std::function<QString(WindowOption option)> Unavailable;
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
