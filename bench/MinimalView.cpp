// The floor of start-up and memory: the least a program can do to show one page, one web view
// of the window's size, centred, loading the address it is given. With --persistent its
// profile keeps cookies and cache on disk, as a browser's must, instead of forgetting them.
// Writes the same start-up moments as the program to `quillmoor.startup` when that is on.
#include <QApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <atomic>
#include <cstring>
#include <time.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(StartupLog, "quillmoor.startup", QtWarningMsg)

double clockMs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double mainMs = 0;

void mark(const char *phase, double ms = clockMs())
{
    qCDebug(StartupLog, "%s +%.1f ms (clock %.3f ms)", phase, ms - mainMs, ms);
}

class FirstRequest : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &) override
    {
        if (!seen_.exchange(true))
            mark("first-request");
    }

private:
    std::atomic<bool> seen_ { false };
};

class FirstPaint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            mark("window-painted");
            watched->removeEventFilter(this);
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    mainMs = clockMs();
    // Chromium refuses to start as root with its sandbox on, as in the program measured beside it.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    mark("main", mainMs);
    mark("toolkit");
    const bool persistent = argc > 2 && std::strcmp(argv[1], "--persistent") == 0;
    if (argc < 2 || (persistent && argc < 3))
        return 2;
    const bool tracing = StartupLog().isDebugEnabled();
    QWebEngineView view;
    if (persistent) {
        auto *profile = new QWebEngineProfile(QStringLiteral("floor"), &view);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        view.setPage(new QWebEnginePage(profile, &view));
        mark("profile-made");
    }
    if (tracing) {
        view.page()->setUrlRequestInterceptor(new FirstRequest(&view));
        QObject::connect(view.page(), &QWebEnginePage::loadFinished, &view,
                         [] { mark("page-loaded"); });
        view.installEventFilter(new FirstPaint(&view));
    }
    view.resize(721, 416);
    if (const QScreen *screen = view.screen())
        view.move(screen->availableGeometry().center() - view.rect().center());
    mark("window-built");
    view.load(QUrl(QString::fromLocal8Bit(argv[persistent ? 2 : 1])));
    mark("view-opens");
    view.show();
    mark("shown");
    return app.exec();
}
