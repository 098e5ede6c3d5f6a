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
    // Qt reads its two variables itself, for anyone: the program can only say so. Its own
    // argument is for root alone; an ordinary user keeps the sandbox, whatever the launcher adds.
    if (switches.DisableVariableSet || chromiumSwitchesOff(switches.ChromiumFlags))
        return SandboxStart::OffAsAsked;
    if (!asRoot)
        return SandboxStart::On;
    return switches.Argument ? SandboxStart::OffAsAsked : SandboxStart::Refused;
}

QString SandboxRefusalText()
{
    return QStringLiteral(
        "Quillmoor: root ではウェブビューのサンドボックスが使えないため起動しません。\n"
        "サンドボックスなしで動かすには --no-sandbox を付けるか、"
        "QTWEBENGINE_DISABLE_SANDBOX=1 を設定してください。\n");
}
