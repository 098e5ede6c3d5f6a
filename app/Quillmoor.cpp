// Start-up routine: the command line, the application object, the main window and its
// creation step, the event loop, then the window's destroy step, even when the session ends
// or the process is asked to stop.
#include "app/StartupArguments.h"
#include "app/WindowRemote.h"
#include "core/AddressRules.h"
#include "platform/TEdgeBrowser.h"
#include "platform/TerminationSignals.h"
#include "platform/net/TIdHTTP.h"
#include "ui/AddressBox.h"
#include "ui/RemoteOptions.h"
#include "ui/TApplication.h"
#include "ui/Unit1.h"

#include <QIcon>
#include <QSessionManager>

int main(int argc, char **argv)
{
    // --help, --version, option commands, mistakes and root without --no-sandbox end here,
    // before any window or web engine exists.
    StartupArguments arguments(argc, argv);
    if (const std::optional<int> exitCode = arguments.ExitCode())
        return *exitCode;

    // The start-up page's title lookup needs only its address: its request leaves now, while
    // the toolkit and the window are being built, and the creation step's Go takes its answer.
    const QString startAddress = arguments.Address().isEmpty() ? HomeAddress : arguments.Address();
    auto titleClient = std::make_unique<TIdHTTP>();
    PageLookup::Early startLookup;
    if (!arguments.AddressIsLocalFile() && ContainsAddress(startAddress))
        startLookup = PageLookup::Begin(*titleClient, startAddress);

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication app(arguments.Argc(), arguments.Argv());
    QCoreApplication::setApplicationName(QStringLiteral("Quillmoor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLMOOR_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillmoor"));
    QIcon icon;
    for (const char *size : { "16", "32", "48" })
        icon.addFile(QStringLiteral(":/icons/quillmoor-%1.png").arg(QLatin1String(size)));
    icon.addFile(QStringLiteral(":/icons/quillmoor.png"));
    QGuiApplication::setWindowIcon(icon);

    auto *form = new TForm1(std::move(titleClient), std::move(startLookup));
    if (arguments.AddressIsLocalFile())
        form->StartOnLocalFile(arguments.Address());
    else if (!arguments.Address().isEmpty())
        form->ComboBox1->SetText(arguments.Address());
    app.Guard([form] { form->FormCreate(); });

    // The engine starts the first page's request before the window's first paint takes the
    // thread, and the server's answer time then covers the paint; the window waits for that
    // at most this long. A stop request meanwhile ends the program at once: nothing has
    // changed yet. What the view reports meanwhile reaches the window's handlers after the
    // wait, in order, once it is shown.
    constexpr std::chrono::milliseconds FirstRequestLimit { 150 };
    if (!form->ClosedDuringLookup()) {
        const CallQueue::Hold held = form->HoldHandlers();
        form->EdgeBrowser1->AwaitFirstRequest(FirstRequestLimit);
    }

    // Stop requests and the end of the desktop session close the window the normal way.
    TerminationSignals stopRequests;
    QObject::connect(&stopRequests, &TerminationSignals::Requested, form, &QWidget::close);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, form,
                     [form](QSessionManager &) { form->close(); });

    // Closed while its start-up lookup waited: the program ends without showing it.
    if (!form->ClosedDuringLookup()) {
        // Option commands of other programs reach the window from now until it closes.
        RemoteOptions remote(WindowRemoteTarget(*form));
        remote.Register(QDBusConnection::sessionBus());
        form->show();
        app.exec();
    }

    app.Guard([form] { form->FormDestroy(); });
    delete form;
    Path.clear();
    IniName.clear();
    FileName.clear();
    return 0;
}
