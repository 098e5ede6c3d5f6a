// The option commands wired to the main window, in one place.
#include "app/WindowRemote.h"

#include "core/FloatingOptions.h"
#include "ui/FloatingOptions.h"
#include "ui/TTrackBar.h"
#include "ui/Unit1.h"

RemoteOptions::Target WindowRemoteTarget(TForm1 &form)
{
    RemoteOptions::Target target;
    target.Action = [&form](WindowOption option) -> QAction * {
        switch (option) {
        case WindowOption::OnTop:
            return form.Floating()->Action(FloatingOption::StayOnTop);
        case WindowOption::ClickThrough:
            return form.Floating()->Action(FloatingOption::ClickThrough);
        case WindowOption::AllWorkspaces:
            return form.Floating()->Action(FloatingOption::AllWorkspaces);
        case WindowOption::Opacity:
            return form.Floating()->Action(FloatingOption::OpacityDown);
        }
        return nullptr;
    };
    // The slider moved and its handler run, so the opacity and the tooltip follow.
    target.SetOpacity = [&form](int position) {
        form.TrackBar1->setValue(position);
        form.TrackBar1Change();
    };
    target.Run = [&form](std::function<void()> change) { form.RunAsHandler(std::move(change)); };
    return target;
}
