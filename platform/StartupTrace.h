// The start-up timeline: named moments of a start written to the logging category
// `quillmoor.startup` (off by default), each with the monotonic clock's reading, so that a tool
// that started the process can lay them beside what it saw on its own clock.
#pragma once

#include <QLoggingCategory>

class QWidget;

Q_DECLARE_LOGGING_CATEGORY(StartupLog)

namespace StartupTrace {

// Notes the moment. Moments before the application object exists are kept and written once it
// does: only then are the logging rules read.
void Mark(const char *phase);

// Marks `phase` at the widget's first paint.
void MarkFirstPaint(QWidget *widget, const char *phase);

} // namespace StartupTrace
