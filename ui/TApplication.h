// The application object: start-up settings shared by every window, and the one standard
// error display every failure reaches.
#pragma once

#include <QApplication>
#include <exception>
#include <functional>

class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);

    // The caption of every error box: derived from the program file's name.
    QString Title() const;

    // Shows an error the way every handler's error is shown: EAbort silently dropped,
    // the display text in a modal critical box captioned with Title().
    void HandleException(std::exception_ptr error);

    // Runs a handler and hands any error it raises to HandleException, so no error ever
    // crosses the event loop or the web engine's code.
    void Guard(const std::function<void()> &handler);

    // Called with every error text shown (tests watch the display through it); the box is
    // still shown unless ShowBoxes is false.
    std::function<void(const QString &caption, const QString &text)> OnShowException;
    bool ShowBoxes = true;

    bool notify(QObject *receiver, QEvent *event) override;

    static TApplication *Instance();

private:
    void showException(const QString &text);
};
