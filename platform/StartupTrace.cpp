// Keeps early moments until the logging rules are known, then writes each as
// "<phase> +<ms since main> ms (clock <monotonic ms> ms)".
#include "platform/StartupTrace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <QWidget>
#include <time.h>
#include <vector>

Q_LOGGING_CATEGORY(StartupLog, "quillmoor.startup", QtWarningMsg)

namespace {

double clockMs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Moment
{
    const char *phase;
    double ms;
};

// Guards `early` and `firstMs`, so moments may be marked from several threads.
QMutex mutex;
std::vector<Moment> early;
// Negative until the first Mark; a reading of the monotonic clock never is.
double firstMs = -1;

// Reads `firstMs`, so Mark calls it with the mutex held. With a first moment at 5000 ms, one at
// 5012.5 is written as "+12.5 ms (clock 5012.500 ms)".
void write(const Moment &moment)
{
    qCDebug(StartupLog, "%s +%.1f ms (clock %.3f ms)", moment.phase, moment.ms - firstMs,
            moment.ms);
}

class FirstPaint : public QObject
{
public:
    FirstPaint(QWidget *widget, const char *phase) : QObject(widget), phase_(phase)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            StartupTrace::Mark(phase_);
            // Deferred because this object's own filter is still running.
            deleteLater();
        }
        // The event goes on to the widget, so the mark is taken just before it paints.
        return false;
    }

private:
    const char *phase_;
};

} // namespace

void StartupTrace::Mark(const char *phase)
{
    const Moment moment { phase, clockMs() };
    const QMutexLocker lock(&mutex);
    // Set even while nothing can be written yet, so later offsets count from the earliest mark.
    if (firstMs < 0)
        firstMs = moment.ms;
    if (!QCoreApplication::instance()) {
        early.push_back(moment);
        return;
    }
    if (!StartupLog().isDebugEnabled()) {
        early.clear();
        return;
    }
    // Emptied as it is read: the kept moments come out once, in order, ahead of the current one.
    for (const Moment &before : std::exchange(early, {}))
        write(before);
    write(moment);
}

void StartupTrace::MarkFirstPaint(QWidget *widget, const char *phase)
{
    if (StartupLog().isDebugEnabled())
        new FirstPaint(widget, phase);
}
