// The receiving end of the option commands on the session bus.
#include "ui/RemoteOptions.h"

#include "core/OpacityStep.h"
#include "core/OptionBus.h"

#include <QDBusMessage>

namespace {

const RemoteOptions::Switch *switchOf(const RemoteOptions::Target &target, WindowOption option)
{
    switch (option) {
    case WindowOption::ClickThrough:
        return &target.ClickThrough;
    case WindowOption::AllWorkspaces:
        return &target.AllWorkspaces;
    case WindowOption::OnTop:
        return &target.OnTop;
    case WindowOption::Opacity:
        break;
    }
    return nullptr;
}

QString whyNot(const RemoteOptions::Target &target, WindowOption option)
{
    const RemoteOptions::Switch *on = switchOf(target, option);
    const bool offered = on ? bool(on->Set) && bool(on->State) : bool(target.SetOpacity);
    if (!offered)
        return QStringLiteral("この Quillmoor にはない設定です: %1").arg(OptionName(option));
    return target.Unavailable ? target.Unavailable(option) : QString();
}

void apply(const RemoteOptions::Target &target, const OptionChange &change)
{
    if (const RemoteOptions::Switch *on = switchOf(target, change.Option)) {
        // A switch already where it is asked to be is left alone, as a box already ticked is.
        const bool current = on->State();
        const bool next = SwitchedState(change.What, current);
        if (next != current)
            on->Set(next);
        return;
    }
    target.SetOpacity(OpacityPositionForPercent(change.Percent));
}

} // namespace

RemoteOptions::RemoteOptions(Target target, QObject *parent)
    : QObject(parent), target_(std::make_shared<const Target>(std::move(target)))
{
}

RemoteOptions::~RemoteOptions()
{
    if (bus_) {
        bus_->unregisterService(service_);
        bus_->unregisterObject(QLatin1String(OptionBus::ObjectPath));
    }
}

bool RemoteOptions::Register(const QDBusConnection &bus)
{
    if (bus_ || !bus.isConnected())
        return false;
    // The connection's unique name (":1.42") is unique on the bus for as long as it is
    // connected: a name made from it never meets another copy's.
    QString unique = bus.baseService();
    unique.remove(u':').replace(u'.', u'_');
    const QString service = QLatin1String(OptionBus::ServicePrefix) + unique;
    auto connection = std::make_unique<QDBusConnection>(bus);
    if (!connection->registerObject(QLatin1String(OptionBus::ObjectPath),
                                    QLatin1String(OptionBus::Interface), this,
                                    QDBusConnection::ExportScriptableSlots))
        return false;
    if (!connection->registerService(service)) {
        connection->unregisterObject(QLatin1String(OptionBus::ObjectPath));
        return false;
    }
    bus_ = std::move(connection);
    service_ = service;
    return true;
}

void RemoteOptions::Set(const QString &option, const QString &value)
{
    // Whatever arrives is read as the command line reads it: anyone on the user's bus may call.
    const OptionChangeParse parse = ParseOptionChange(option, value);
    if (!parse.Change) {
        sendErrorReply(QLatin1String(OptionBus::InvalidValueError), parse.Error);
        return;
    }
    const QString reason = whyNot(*target_, parse.Change->Option);
    if (!reason.isEmpty()) {
        sendErrorReply(QLatin1String(OptionBus::UnavailableError), reason);
        return;
    }

    // Answered once the window has applied it, which may wait behind a title lookup. The
    // change and the answer run as two steps in order: an error the change raises is shown
    // as the window's own are, and the caller still hears that it was not applied.
    setDelayedReply(true);
    const QDBusMessage call = message();
    const QDBusConnection caller = connection();
    const std::shared_ptr<const Target> target = target_;
    const OptionChange change = *parse.Change;
    auto applied = std::make_shared<bool>(false);
    const auto run = [target](std::function<void()> step) {
        if (target->Run)
            target->Run(std::move(step));
        else
            step();
    };
    run([target, change, applied] {
        apply(*target, change);
        *applied = true;
    });
    run([call, caller, applied] {
        QDBusConnection(caller).send(
            *applied ? call.createReply()
                     : call.createErrorReply(QLatin1String(OptionBus::UnavailableError),
                                             QStringLiteral("設定の途中でエラーが起きました。")));
    });
}
