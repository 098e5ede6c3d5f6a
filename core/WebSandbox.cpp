// Reading the switches Chromium and Qt take, and the words of a refused start.
#include "core/WebSandbox.h"

#include <QList>

namespace {

bool chromiumSwitchesOff(const QByteArray &flags)
{
    const QList<QByteArray> words = flags.simplified().split(' ');
    return words.contains("--no-sandbox");
}

} // namespace

SandboxStart DecideSandbox(bool asRoot, const SandboxSwitches &switches)
{
    if (switches.Argument || switches.DisableVariableSet
        || chromiumSwitchesOff(switches.ChromiumFlags))
        return SandboxStart::OffAsAsked;
    return asRoot ? SandboxStart::Refused : SandboxStart::On;
}

QString SandboxRefusalText()
{
    return QStringLiteral(
        "Quillmoor: root ではウェブビューのサンドボックスが使えないため起動しません。\n"
        "サンドボックスなしで動かすには --no-sandbox を付けるか、"
        "QTWEBENGINE_DISABLE_SANDBOX=1 を設定してください。\n");
}
