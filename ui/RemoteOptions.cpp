// The receiving end of the option commands on the session bus.
#include "ui/RemoteOptions.h"

#include "core/OpacityStep.h"
#include "core/OptionBus.h"

#include <QAction>
#include <QDBusMessage>
#include <optional>

namespace {

// Carries the change out through the option's action and says why not when it could not be:
// empty when it was applied.
QString apply(const RemoteOptions::Target &target, const OptionChange &change)
{
    QAction *action = target.Action ? target.Action(change.Option) : nullptr;
    if (!action || (change.Option == WindowOption::Opacity && !target.SetOpacity))
        return QStringLiteral("この Quillmoor にはない設定です: %1").arg(OptionName(change.Option));
    // A disabled entry's tooltip is its reason, as the menu shows it.
    if (!action->isEnabled())
        return action->toolTip().isEmpty()
            ? QStringLiteral("ここでは使えない設定です: %1").arg(OptionName(change.Option))
            : action->toolTip();
    if (change.Option == WindowOption::Opacity) {
        target.SetOpacity(OpacityPositionForPercent(change.Percent));
        return {};
    }
    // A switch already where it is asked to be is left alone, as a box already ticked is.
    const bool next = SwitchedState(change.What, action->isChecked());
    if (next != action->isChecked())
        action->trigger();
    if (action->isChecked() != next)
        return QStringLiteral("%1 が切り替わりませんでした。").arg(action->text());
    return {};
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
    // Answered once the window has applied it, which may wait behind a title lookup; whether
    // the option can be used is asked then, of its action as it is at that moment. The change
    // and the answer run as two steps in order: an error the change raises is shown as the
    // window's own are, and the caller still hears that it was not applied.
    setDelayedReply(true);
    const QDBusMessage call = message();
    const QDBusConnection caller = connection();
    const std::shared_ptr<const Target> target = target_;
    const OptionChange change = *parse.Change;
    auto refusal = std::make_shared<std::optional<QString>>();
    const auto run = [target](std::function<void()> step) {
        if (target->Run)
            target->Run(std::move(step));
        else
            step();
    };
    run([target, change, refusal] { *refusal = apply(*target, change); });
    run([call, caller, refusal] {
        QString error;
        if (!refusal->has_value())
            error = QStringLiteral("設定の途中でエラーが起きました。");
        else if (!(*refusal)->isEmpty())
            error = **refusal;
        QDBusConnection(caller).send(
            error.isEmpty()
                ? call.createReply()
                : call.createErrorReply(QLatin1String(OptionBus::UnavailableError), error));
    });
}
