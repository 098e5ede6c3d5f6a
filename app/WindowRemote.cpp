// The option commands wired to the main window, in one place.
#include "app/WindowRemote.h"

#include "ui/TTrackBar.h"
#include "ui/Unit1.h"

#include <QCheckBox>

RemoteOptions::Target WindowRemoteTarget(TForm1 &form)
{
    RemoteOptions::Target target;
    // Ticks or clears 最前面表示 as a click does, which runs its handler.
    target.OnTop.State = [&form] { return form.CheckBox1->isChecked(); };
    target.OnTop.Set = [&form](bool on) {
        if (form.CheckBox1->isChecked() != on)
            form.CheckBox1->click();
    };
    // The slider moved and its handler run, so the opacity and the tooltip follow.
    target.SetOpacity = [&form](int position) {
        form.TrackBar1->setValue(position);
        form.TrackBar1Change();
    };
    // A control the window shows disabled says why in its tooltip; so does the command.
    target.Unavailable = [&form](WindowOption option) {
        const QWidget *control = nullptr;
        if (option == WindowOption::OnTop)
            control = form.CheckBox1;
        else if (option == WindowOption::Opacity)
            control = form.TrackBar1;
        return control && !control->isEnabled() ? control->toolTip() : QString();
    };
    target.Run = [&form](std::function<void()> change) { form.RunAsHandler(std::move(change)); };
    return target;
}
