#!/usr/bin/python3
# The program in a GNOME Wayland session (headless mutter with its Xwayland, started by
# tools/with-gnome-wayland): left to itself it runs on Xwayland, where the window manager
# follows stay-on-top, opacity and the floating options; on native Wayland, by the user's
# choice or for want of an X server, the two options are disabled and say why.
import os
import shutil
import subprocess
import sys

from desktop import (Atspi, StepFailed, centre, click_at, expect, has_state, key,
                     visible_windows, wait_for, window_atoms, window_cardinal, window_name)
from floating_e2e import floating_steps
from pages import PAGES, PageServer
from session import Run, Steps

OPACITY_AT_LEFT_END = 0x32323232  # 50/255 of 0xffffffff
STAY_ON_TOP_REASON = ("Wayland ではウィンドウが自分を最前面に置けないため、最前面表示は"
                      "使えません（X11 または XWayland で起動すると使えます）")
OPACITY_REASON = ("Wayland ではウィンドウ全体の透明度を変えられないため、このスライダーは"
                  "使えません（X11 または XWayland で起動すると使えます）")
CLICK_THROUGH_REASON = ("Wayland ではほかのウィンドウの上で Ctrl+Shift を確かめられないため、"
                        "クリック透過は使えません（X11 または XWayland で起動すると使えます）")
ALL_WORKSPACES_REASON = ("Wayland ではウィンドウが自分をすべてのワークスペースに置けないため、"
                         "使えません（X11 または XWayland で起動すると使えます）")


def environment(**changes):
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.pop("QT_QPA_PLATFORM", None)
    for name, value in changes.items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    return env


def started_on_xwayland(run, url, title):
    def shown():
        if run.process.poll() is not None:
            raise StepFailed(f"the program ended (exit {run.process.returncode}): "
                             f"{run.log_text()[-2000:]}")
        windows = run.x_windows()
        return bool(windows), f"{len(windows)} X window(s) of the program"
    wait_for(shown, "the program's window on Xwayland", timeout=60, interval=0.1)
    window = run.window()
    # Framed by the window manager from the first moment it is on screen.
    frame = window_cardinal(window, "_NET_FRAME_EXTENTS")
    expect(frame is not None and frame[2] > 0, "a title bar (_NET_FRAME_EXTENTS top > 0)", frame)
    run.wait_form()
    # The address given on the command line is what the start-up Go ran on.
    wait_for(lambda: (window_name(run.window()) == title, window_name(run.window())),
             f"the caption {title!r}", timeout=30)
    expect(run.address_text() == url, f"{url!r} in the address box", run.address_text())
    state = window_atoms(window, "_NET_WM_STATE")
    expect("_NET_WM_STATE_ABOVE" in state, "_NET_WM_STATE_ABOVE at start", state)
    for role, name in (("check box", "最前面表示"), ("slider", None)):
        node = run.control(role, name)
        expect(has_state(node, Atspi.StateType.SENSITIVE), f"the {role} enabled", "disabled")


def stay_on_top_follows_the_box(run):
    box = run.control("check box", "最前面表示")
    for ticked in (False, True):
        click_at(*centre(box))
        wait_for(lambda: (("_NET_WM_STATE_ABOVE" in (s := window_atoms(run.window(), "_NET_WM_STATE")))
                          == ticked, s),
                 f"_NET_WM_STATE {'with' if ticked else 'without'} _NET_WM_STATE_ABOVE",
                 timeout=10)
        box.clear_cache()
        expect(has_state(box, Atspi.StateType.CHECKED) == ticked,
               f"the box {'ticked' if ticked else 'cleared'}", "the other way round")


def opacity_follows_the_slider(run):
    slider = run.control("slider")
    key("Tab")  # from the check box, focused by its clicks, to the slider
    wait_for(lambda: (has_state(slider, Atspi.StateType.FOCUSED), "the slider has no focus"),
             "the slider focused after Tab", timeout=5)
    for keys, wanted, value in (("Home", [OPACITY_AT_LEFT_END], 50),
                                ("Page_Up", [round(0xFFFFFFFF * 52 / 255)], 52),
                                ("End", None, 255)):
        key(keys)
        # Fully opaque is the property's absence (or its largest value).
        accepted = [wanted] if wanted else [None, [0xFFFFFFFF]]
        wait_for(lambda: ((v := window_cardinal(run.window(), "_NET_WM_WINDOW_OPACITY")) in accepted,
                          v and [hex(x) for x in v]),
                 f"_NET_WM_WINDOW_OPACITY {accepted} after {keys}", timeout=10)
        expect(slider.get_current_value() == value, f"the slider at {value}",
               slider.get_current_value())
    state = window_atoms(run.window(), "_NET_WM_STATE")
    expect("_NET_WM_STATE_ABOVE" in state, "stay-on-top untouched by the slider", state)


def options_disabled_with_reason(run, url):
    run.wait_form()
    expect(not visible_windows(run.pid, ".*"), "no X window: the program is on Wayland",
           visible_windows(run.pid, ".*"))
    wait_for(lambda: (run.address_text() == url, run.address_text()),
             f"{url!r} in the address box", timeout=30)
    box = run.control("check box", "最前面表示")
    expect(not has_state(box, Atspi.StateType.SENSITIVE), "the stay-on-top box disabled",
           "enabled")
    expect(not has_state(box, Atspi.StateType.CHECKED), "the box cleared: not above others",
           "ticked")
    expect(box.get_description() == STAY_ON_TOP_REASON, f"its tooltip {STAY_ON_TOP_REASON!r}",
           repr(box.get_description()))
    slider = run.control("slider")
    expect(not has_state(slider, Atspi.StateType.SENSITIVE), "the slider disabled", "enabled")
    expect(slider.get_description() == OPACITY_REASON, f"its tooltip {OPACITY_REASON!r}",
           repr(slider.get_description()))


def commands_refused_with_reason(binary, env):
    """Each option the window shows disabled, an option command cannot set either: exit 1 and
    the window's own reason, for every one of them."""
    for option, value, reason in (("--click-through", "on", CLICK_THROUGH_REASON),
                                  ("--all-workspaces", "on", ALL_WORKSPACES_REASON),
                                  ("--on-top", "on", STAY_ON_TOP_REASON),
                                  ("--opacity", "50", OPACITY_REASON)):
        result = subprocess.run([binary, option, value], env=env, capture_output=True,
                                timeout=120)
        said = result.stderr.decode("utf-8", "replace")
        expect(result.returncode == 1, f"{option} {value}: exit 1", f"exit {result.returncode}")
        expect(said == f"Quillmoor: 設定できませんでした: {reason}\n",
               f"{option} {value}: the reason on standard error", repr(said))


def main():
    binary, artifacts = sys.argv[1], sys.argv[2]
    shutil.rmtree(artifacts, ignore_errors=True)
    os.makedirs(artifacts)
    expect(os.environ.get("WAYLAND_DISPLAY") and os.environ.get("DISPLAY"),
           "a Wayland session with Xwayland", "WAYLAND_DISPLAY or DISPLAY missing")
    server = PageServer()
    url = server.url("/first.html")
    title = PAGES["/first.html"][0]
    steps = Steps()
    try:
        run = Run([binary, url], artifacts, "xwayland", env=environment())
        try:
            if steps("no platform chosen: on Xwayland, framed, above others, on the given address",
                     started_on_xwayland, run, url, title):
                steps("stay-on-top follows the box both ways", stay_on_top_follows_the_box, run)
                steps("opacity follows the slider", opacity_follows_the_slider, run)
            steps("SIGTERM ends the program", lambda: expect(run.stop() == 0, "exit 0",
                                                               run.process.returncode))
        finally:
            run.kill()

        # Click-through, all workspaces (the sticky state here), the opacity keys and the rest.
        floating_steps(steps, binary, artifacts, server, wayland=True, env=environment())

        native = [
            ("QT_QPA_PLATFORM=wayland", [], environment(QT_QPA_PLATFORM="wayland")),
            ("-platform wayland", ["-platform", "wayland"], environment()),
            ("no X server", [], environment(DISPLAY=None, XAUTHORITY=None)),
        ]
        for label, arguments, env in native:
            run = Run([binary, *arguments, url], artifacts, label.replace(" ", "_"), env=env)
            try:
                if steps(f"native Wayland ({label}): both options disabled, saying why",
                         options_disabled_with_reason, run, url) and label == "no X server":
                    steps("native Wayland: option commands exit 1 with the reason",
                          commands_refused_with_reason, binary, env)
            finally:
                run.kill()
    finally:
        server.stop()
    return steps.summary()


if __name__ == "__main__":
    sys.exit(main())
