// Start-up routine: the command line, the application object, the main window and its
// creation step, the event loop, then the window's destroy step, even when the session ends
// or the process is asked to stop.
#include "app/StartupArguments.h"
#include "app/WindowRemote.h"
#include "core/AddressRules.h"
#include "platform/StartupTrace.h"
#include "platform/TEdgeBrowser.h"
#include "platform/TerminationSignals.h"
#include "platform/net/TIdHTTP.h"
#include "ui/AddressBox.h"
#include "ui/RemoteOptions.h"
#include "ui/TApplication.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QSessionManager>

int main(int argc, char **argv)
{
    StartupTrace::Mark("main");
    // --help, --version, option commands, mistakes and root without --no-sandbox end here,
    // before any window or web engine exists.
    StartupArguments arguments(argc, argv);
    if (const std::optional<int> exitCode = arguments.ExitCode())
        return *exitCode;

    // The engine's graphics set-up, which may run while a title lookup reads the environment on
    // its worker, sets force_s3tc_enable to true. Set first, while this is the only thread, its
    // later change replaces a value in place and never moves the environment under a reader.
    qputenv("force_s3tc_enable", "true");

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication app(arguments.Argc(), arguments.Argv());
    StartupTrace::Mark("toolkit");

    // The start-up page's title lookup needs only its address: its request leaves now, while
    // the window is being built, and the creation step's Go takes its answer. Not earlier: the
    // lookup's worker reads the environment (proxies, name look-up, TLS), and the toolkit's
    // set-up above changes it (it takes and removes the launcher's start-up id); a change beside
    // a read may hand the reader freed memory.
    const QString startAddress = arguments.Address().isEmpty() ? HomeAddress : arguments.Address();
    auto titleClient = std::make_unique<TIdHTTP>();
    PageLookup::Early startLookup;
    if (!arguments.AddressIsLocalFile() && ContainsAddress(startAddress))
        startLookup = PageLookup::Begin(*titleClient, startAddress);
    StartupTrace::Mark("lookup-begun");

    QCoreApplication::setApplicationName(QStringLiteral("Quillmoor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLMOOR_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillmoor"));
    QIcon icon;
    for (const char *size : { "16", "32", "48" })
        icon.addFile(QStringLiteral(":/icons/quillmoor-%1.png").arg(QLatin1String(size)));
    icon.addFile(QStringLiteral(":/icons/quillmoor.png"));
    QGuiApplication::setWindowIcon(icon);

    auto *form = new TForm1(std::move(titleClient), std::move(startLookup));
    StartupTrace::Mark("window-built");
    if (arguments.AddressIsLocalFile())
        form->StartOnLocalFile(arguments.Address());
    else if (!arguments.Address().isEmpty())
        form->ComboBox1->SetText(arguments.Address());

    // Stop requests and the end of the desktop session close the window the normal way, from
    // the creation step on: a message box open then (the start-up lookup's error, say) is
    // dismissed first, and a window not shown yet is never shown.
    bool stopped = false;
    const auto stop = [form, &stopped] {
        stopped = true;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QDialog *>(window);
                box && box->isVisible() && box->isModal())
                box->reject();
        form->close();
    };
    // Once the window has closed, the program ends. Qt's own ending on the last window closed
    // is a posted event, which any window shown before it is handled takes back; closed as a
    // page loaded, the program has been seen to run on without a window. exit() is not taken
    // back, and ends the loops that run, a lookup's too, as quitting the program.
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app,
                     [] { QCoreApplication::exit(0); });
    TerminationSignals stopRequests;
    QObject::connect(&stopRequests, &TerminationSignals::Requested, form, stop);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, form,
                     [stop](QSessionManager &) { stop(); });

    app.Guard([form] { form->FormCreate(); });
    StartupTrace::Mark("created");

    // Closed while its start-up lookup waited, or asked to stop before it showed: the program
    // ends without showing it.
    if (!form->ClosedDuringLookup() && !stopped) {
        // The window first: a view Go asked for is made once the window has painted itself.
        // A view made while the lookup waited has its page's request starting meanwhile.
        form->EdgeBrowser1->MakeViewAfterFirstPaint();
        StartupTrace::MarkFirstPaint(form, "window-painted");
        form->show();
        StartupTrace::Mark("shown");
        // Option commands of other programs reach the window from now until it closes. The
        // bus's answer is waited for here, after the window is on its way to the screen
        // rather than before.
        RemoteOptions remote(WindowRemoteTarget(*form));
        remote.Register(QDBusConnection::sessionBus());
        StartupTrace::Mark("remote-registered");
        app.exec();
    }

    app.Guard([form] { form->FormDestroy(); });
    delete form;
    Path.clear();
    IniName.clear();
    FileName.clear();
    return 0;
}
