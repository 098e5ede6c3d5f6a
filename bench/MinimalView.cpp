// The floor of start-up and memory: the least a program can do to show one page, one web view
// of the window's size, centred, loading the address it is given.
#include <QApplication>
#include <QScreen>
#include <QUrl>
#include <QWebEngineView>
#include <unistd.h>

int main(int argc, char **argv)
{
    // Chromium refuses to start as root with its sandbox on, as in the program measured beside it.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QWebEngineView view;
    view.resize(721, 416);
    if (const QScreen *screen = view.screen())
        view.move(screen->availableGeometry().center() - view.rect().center());
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    view.show();
    return app.exec();
}
