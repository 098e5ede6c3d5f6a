// Holds the user's input to the program's windows while something waits, and hands each held
// event back as a step that delivers it later through the path real input takes.
#pragma once

#include <QObject>

#include <functional>

class InputHold : public QObject
{
public:
    // Asked for each input event: whether it is held now. Each held event is handed to
    // keep as a step that delivers it; steps must run in the order they were handed over.
    InputHold(std::function<bool()> holding, std::function<void(std::function<void()>)> keep);
    ~InputHold() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool()> holding_;
    std::function<void(std::function<void()>)> keep_;
};
