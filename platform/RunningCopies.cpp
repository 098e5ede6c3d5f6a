// Option commands sent over the session bus, and the bus's answers sorted into what they mean.
#include "platform/RunningCopies.h"

#include "core/OptionBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QEventLoop>
#include <memory>

namespace {

bool stillRegistered(const QDBusConnection &bus, const QString &service)
{
    const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(service);
    return reply.isValid() && reply.value();
}

CopyAnswer answerOf(const QDBusConnection &bus, const QString &service, const QDBusMessage &reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return { CopyAnswer::Applied, {} };
    const QString name = reply.errorName();
    if (name == QLatin1String(OptionBus::InvalidValueError))
        return { CopyAnswer::InvalidValue, reply.errorMessage() };
    if (name == QLatin1String(OptionBus::UnavailableError))
        return { CopyAnswer::Unavailable, reply.errorMessage() };
    // The copy ended between the listing and the call, or while it was applying: it no longer
    // runs, so there is nothing left to set.
    const QDBusError::ErrorType type = QDBusError(reply).type();
    if (type == QDBusError::ServiceUnknown || type == QDBusError::UnknownObject
        || !stillRegistered(bus, service))
        return { CopyAnswer::Gone, {} };
    return { CopyAnswer::Silent, reply.errorMessage() };
}

} // namespace

RunningCopiesAnswers ApplyInRunningCopies(const QDBusConnection &bus,
                                          const std::vector<OptionChange> &changes,
                                          std::chrono::milliseconds limit)
{
    RunningCopiesAnswers result;
    if (!bus.isConnected() || !bus.interface())
        return result;
    const QDBusReply<QStringList> names = bus.interface()->registeredServiceNames();
    if (!names.isValid())
        return result;
    result.BusReached = true;

    QEventLoop loop;
    struct Call
    {
        QString Service;
        std::unique_ptr<QDBusPendingCallWatcher> Watcher;
    };
    std::vector<Call> calls;
    int pending = 0;
    const QString prefix = QLatin1String(OptionBus::ServicePrefix);
    for (const QString &service : names.value()) {
        if (!service.startsWith(prefix))
            continue;
        // A copy applies its changes in the order they arrive.
        for (const OptionChange &change : changes) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                service, QLatin1String(OptionBus::ObjectPath), QLatin1String(OptionBus::Interface),
                QLatin1String(OptionBus::Method));
            call << OptionName(change.Option) << OptionValueText(change);
            auto watcher = std::make_unique<QDBusPendingCallWatcher>(
                bus.asyncCall(call, int(limit.count())));
            QObject::connect(watcher.get(), &QDBusPendingCallWatcher::finished, &loop,
                             [&pending, &loop] {
                                 if (--pending == 0)
                                     loop.quit();
                             });
            ++pending;
            calls.push_back({ service, std::move(watcher) });
        }
    }
    // Every call ends by the limit at the latest: the bus library answers it then.
    if (pending > 0)
        loop.exec();
    for (const Call &call : calls)
        result.Answers.push_back(answerOf(bus, call.Service, call.Watcher->reply()));
    return result;
}
