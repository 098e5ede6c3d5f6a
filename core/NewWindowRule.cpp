// The new-window rule: one decision for every request, and the local files kept out.
#include "core/NewWindowRule.h"

namespace {

bool isWebAddress(const QUrl &address)
{
    const QString scheme = address.scheme();
    return address.isValid() && !address.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

NewWindowPlace DecideNewWindow(const QUrl &address, const QUrl &requester, bool ownWindows)
{
    if (ExcludesOwnWindows(address))
        return NewWindowPlace::Nowhere;
    if (ownWindows && !ExcludesOwnWindows(requester))
        return NewWindowPlace::OwnWindow;
    return isWebAddress(address) ? NewWindowPlace::View : NewWindowPlace::Nowhere;
}

bool ExcludesOwnWindows(const QUrl &address)
{
    return address.isLocalFile();
}
