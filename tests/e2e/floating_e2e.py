#!/usr/bin/python3
# The floating options driven from outside as a person does: real clicks at the window's place
# with click-through on and off, Ctrl+Shift held, a resize, all workspaces, the opacity keys, a
# page's full screen inside the window and the bars hidden, read back through the X server and
# AT-SPI. Used by quillmoor_e2e.py (openbox) and wayland_e2e.py (mutter); run alone for a quick
# look: run-e2e.sh --script floating_e2e.py <Quillmoor> <folder>.
import os
import shutil
import subprocess
import sys
import tempfile
import time

from desktop import (Atspi, Screenshot, StepFailed, centre, client_geometry, expect, extents,
                     find, find_all, has_state, input_rectangles, key, run, text_of,
                     notice_panel, visible_windows, wait_for, window_atoms,
                     window_cardinal)
from pages import PAGES, PageServer
from session import Run, Steps

NOTICE_TITLE = "クリック透過"
NOTICE_TEXT = "Ctrl+Shift を押したまま\n右クリックで戻せます"
# In a Wayland session the keys typed in a Wayland window never reach the program: the notice
# names the way back that works there.
NOTICE_TEXT_WAYLAND = "アプリのアイコンの\nメニューから戻せます"
ALL_DESKTOPS = 0xFFFFFFFF
# Three tenths down from opaque: the slider at 194, its tooltip 70%.
OPACITY_THREE_DOWN = 194 * 0x01010101

BELOW_NAME = "Quillmoor E2E below"


class Floating:
    """The program started on the clicks page, and a window of the test's own below it."""

    def __init__(self, binary, artifacts, server, label="floating", env=None):
        self.artifacts = artifacts
        self.server = server
        self.home = tempfile.mkdtemp()
        env = dict(env or os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   XDG_DATA_HOME=os.path.join(self.home, "data"))
        self.url = server.url("/clicks.html")
        self.run = Run([os.path.abspath(binary), self.url], artifacts, label, env=env, cwd=self.home)
        self.below = None
        self.below_log = os.path.join(self.home, "below-clicks")
        self.shots = 0
        self.ready = False

    def window(self):
        return self.run.window()

    def page_point(self, dx=0):
        """A point in the middle of the page area, on the screen."""
        x, y, w, h = client_geometry(self.window())
        return x + w // 2 + dx, y + 51 + (h - 51 - 24) // 2

    def clicks_on_page(self):
        return self.server.count("/clicked")

    def clicks_below(self):
        # xev, the window below, writes a paragraph per event it gets.
        if not os.path.exists(self.below_log):
            return 0
        with open(self.below_log) as f:
            return f.read().count("ButtonPress event")

    def screenshot(self, what, window=True):
        # A rootless Xwayland has no picture of its root window to take.
        if os.environ.get("WAYLAND_DISPLAY"):
            return
        self.shots += 1
        path = os.path.join(self.artifacts, f"floating-{self.shots:02d}-{what}.png")
        shot = Screenshot(path)
        if window:
            # The window with its frame, as a person sees it.
            x, y, w, h = client_geometry(self.window())
            left, right, top, bottom = window_cardinal(self.window(), "_NET_FRAME_EXTENTS") or [0] * 4
            shot.crop(os.path.join(self.artifacts, f"{what}.png"), x - left, y - top,
                      w + left + right, h + top + bottom)

    def stop(self):
        if self.below is not None and self.below.poll() is None:
            self.below.kill()
            self.below.wait()
            self.below_output.close()
        self.run.kill()
        shutil.rmtree(self.home, ignore_errors=True)


class CompositorPointer:
    """The pointer moved and pressed through mutter's remote desktop interface. Under Xwayland
    the X server's own fake input (xdotool) never meets the compositor, which is what decides
    the window a real pointer is over, by the input regions of the windows."""

    Linux = {1: 0x110, 3: 0x111}  # BTN_LEFT, BTN_RIGHT

    def __init__(self):
        from gi.repository import Gio, GLib
        self._glib = GLib
        self._bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        reply = self._call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                           "CreateSession", None, "(o)")
        self._session = reply.unpack()[0]
        self._session_call("Start")

    def _call(self, path, interface, method, args=None, reply=None):
        return self._bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, interface, method,
                                   args, self._glib.VariantType(reply) if reply else None, 0,
                                   5000, None)

    def _session_call(self, method, signature=None, *args):
        value = self._glib.Variant(signature, args) if signature else None
        self._call(self._session, "org.gnome.Mutter.RemoteDesktop.Session", method, value)

    def move(self, point):
        # Relative motion only (absolute needs a screen cast stream): into the top-left corner,
        # where the screen's edge stops it, then to the point.
        self._session_call("NotifyPointerMotionRelative", "(dd)", -10000.0, -10000.0)
        self._session_call("NotifyPointerMotionRelative", "(dd)", float(point[0]), float(point[1]))

    def press(self, button):
        for down in (True, False):
            self._session_call("NotifyPointerButton", "(ib)", self.Linux[button], down)


_compositor_pointer = None


def pointer():
    """The compositor's pointer in a Wayland session, else none (xdotool's is the real one)."""
    global _compositor_pointer
    if not os.environ.get("WAYLAND_DISPLAY"):
        return None
    if _compositor_pointer is None:
        _compositor_pointer = CompositorPointer()
    return _compositor_pointer


def move_to(point, over_x_window=True):
    """over_x_window: the point lies on an X window, where Xwayland learns where the pointer
    is; elsewhere only the compositor knows."""
    if pointer():
        pointer().move(point)
        if over_x_window:
            # Mutter 48 may take the corner's motion and the next one in one go, which leaves
            # the pointer in the corner; the move is made again until Xwayland sees it arrive.
            for attempt in range(3):
                try:
                    wait_for(lambda: ((p := run("xdotool", "getmouselocation")).startswith(
                        f"x:{point[0]} y:{point[1]} "), p), f"the pointer at {point}",
                        timeout=2 if attempt < 2 else 5)
                    break
                except StepFailed:
                    if attempt == 2:
                        raise
                    pointer().move(point)
    else:
        run("xdotool", "mousemove", str(point[0]), str(point[1]))


def press(point, button=1):
    if pointer():
        move_to(point)
        pointer().press(button)
        return
    # No --sync: it waits for a pointer movement that never comes when the pointer is there
    # already; the server takes the move and the click in order anyway.
    run("xdotool", "mousemove", str(point[0]), str(point[1]), "click", str(button))


def hold_ctrl_shift(down):
    run("xdotool", "keydown" if down else "keyup", "ctrl+shift")


def whole(f):
    _, _, w, h = client_geometry(f.window())
    return [(0, 0, w, h)]


def wait_region(f, wanted, what):
    wait_for(lambda: ((r := input_rectangles(f.window())) == (wanted() if callable(wanted)
                                                              else wanted), r),
             f"the window's input region {what}", timeout=10)


# ---- steps ------------------------------------------------------------------------------------

def started(f):
    def shown():
        if f.run.process.poll() is not None:
            raise StepFailed(f"the program ended (exit {f.run.process.returncode})")
        return bool(f.run.x_windows()), "no window yet"
    wait_for(shown, "the program's window", timeout=60, interval=0.1)
    f.run.wait_form()
    colour = PAGES["/clicks.html"][1]
    wait_for(lambda: ((c := Screenshot(window=f.window()).pixel(
        *(p - o for p, o in zip(f.page_point(), client_geometry(f.window())[:2])))) == colour, c),
        f"the clicks page (colour {colour}) in the page area", timeout=30, interval=0.3)
    # The page reports a press: the path is live before anything relies on it.
    before = f.clicks_on_page()
    press(f.page_point())
    wait_for(lambda: (f.clicks_on_page() == before + 1, f.clicks_on_page()),
             "the page to report a click", timeout=10)
    x, y, w, h = client_geometry(f.window())
    # A plain X window of the test's own at the same place, below the program's.
    f.below_output = open(f.below_log, "w")
    f.below = subprocess.Popen(["xev", "-name", BELOW_NAME, "-geometry", f"{w}x{h}+{x}+{y}",
                                "-event", "button"], stdout=f.below_output,
                               stderr=subprocess.STDOUT)
    wait_for(lambda: (bool(run("xdotool", "search", "--onlyvisible", "--name",
                               f"^{BELOW_NAME}$", check=False).split()), "not yet"),
             "the test's own window below", timeout=20)
    f.id = f.window()
    f.ready = True
    expect("_NET_WM_STATE_ABOVE" in window_atoms(f.id, "_NET_WM_STATE"),
           "the program's window above the test's", window_atoms(f.id, "_NET_WM_STATE"))


def slider_has_a_name(f):
    slider = find(f.run.form(), "slider")
    expect(slider is not None and slider.get_name() == "透明度", "the slider named '透明度'",
           slider and repr(slider.get_name()))


def popup_menus(f):
    """The program's menus on screen: its windows that bypass the window manager. (Qt leaves
    popups out of the accessibility tree's top level.)"""
    return [w for w in visible_windows(f.run.pid, ".*")
            if "Override Redirect State: yes" in run("xwininfo", "-id", str(w), check=False)]


def wait_menus(f, count, what):
    return wait_for(lambda: (len(m := popup_menus(f)) == count, m), what, timeout=15)


def bar_menu_holds_the_options(f):
    """A right click on the bottom bar's empty area opens the options (each entry with its key,
    seen on the screenshot); its last entry, chosen with the keyboard, hides the bars."""
    x, y, w, h = client_geometry(f.window())
    press((x + w - 60, y + h - 12), button=3)
    wait_menus(f, 1, "the options menu on the bottom bar")
    time.sleep(0.3)
    f.screenshot("options-menu", window=False)
    box = find(f.run.form(), "combo box")
    run("xdotool", "key", "Up", "Return")
    wait_for(lambda: (not has_state(box, Atspi.StateType.SHOWING), "the address box shows"),
             "'バーを隠す' chosen: the bars hidden", timeout=10)
    key("ctrl+shift+b", window=f.window())
    wait_for(lambda: (has_state(box, Atspi.StateType.SHOWING), "the address box hidden"),
             "the bars back on Ctrl+Shift+B", timeout=10)


def click_through_passes_clicks(f, below_gets_it=True):
    """below_gets_it: False under mutter (43 on Debian 12, 48 on Debian 13 alike), which picks
    the window under the pointer by the Wayland surface's input region and lets Xwayland's
    commits reset it, never by the X input shape: the click reaches no window at all. A mutter
    that keeps the X input shape for Xwayland windows fails this step, and the flag goes."""
    window = f.window()
    form = f.run.form()
    key("ctrl+shift+t", window=window)
    wait_region(f, [], "empty")
    # The notice says once how to get back.
    panel = notice_panel(f.run.form())
    text = NOTICE_TEXT_WAYLAND if os.environ.get("WAYLAND_DISPLAY") else NOTICE_TEXT
    wait_for(lambda: (text in (t := [text_of(n) for n in find_all(panel, "label")])
                      and NOTICE_TITLE in t, t), f"the notice of how to get back, {text!r}",
             timeout=5)
    # At rest, 7 pixels below the window's top edge, for the picture.
    top = client_geometry(window)[1] + 7
    wait_for(lambda: ((y := extents(panel)[1]) == top, y), "the notice at rest", timeout=5,
             interval=0.01)
    f.screenshot("click-through")
    page, below = f.clicks_on_page(), f.clicks_below()
    press(f.page_point())
    if below_gets_it:
        wait_for(lambda: (f.clicks_below() == below + 1, f.clicks_below()),
                 "the click to reach the window below", timeout=10)
    time.sleep(0.5)
    expect(f.clicks_below() == below + below_gets_it,
           f"{int(below_gets_it)} click(s) for the window below", f.clicks_below() - below)
    expect(f.clicks_on_page() == page, "the page to get nothing", f.clicks_on_page() - page)
    expect(f.window() == f.id, f"the same window {f.id:#x}", f"{f.window():#x}")
    expect("_NET_WM_STATE_ABOVE" in window_atoms(window, "_NET_WM_STATE"), "still above",
           window_atoms(window, "_NET_WM_STATE"))
    expect(form is not None, "the window still on the accessibility bus", None)


def ctrl_shift_takes_the_click(f):
    point = f.page_point()
    move_to(point)
    page, below = f.clicks_on_page(), f.clicks_below()
    hold_ctrl_shift(True)
    try:
        wait_region(f, lambda: whole(f), "whole while Ctrl+Shift is held")
        press(point)
        wait_for(lambda: (f.clicks_on_page() == page + 1, f.clicks_on_page() - page),
                 "the page to get the click", timeout=10)
    finally:
        hold_ctrl_shift(False)
    wait_region(f, [], "empty again once Ctrl+Shift is let go")
    expect(f.clicks_below() == below, "nothing for the window below", f.clicks_below() - below)


def off_while_held(f, point):
    """Holding Ctrl+Shift, a click gives the window the keyboard and T turns the option off."""
    move_to(point)
    hold_ctrl_shift(True)
    try:
        wait_region(f, lambda: whole(f), "whole while Ctrl+Shift is held")
        press(point)
        run("xdotool", "key", "t")
    finally:
        hold_ctrl_shift(False)
    time.sleep(0.5)  # a few looks at the keys, had the option stayed on
    wait_region(f, lambda: whole(f), "whole after off")


def clicks_reach_the_page(f, point):
    page, below = f.clicks_on_page(), f.clicks_below()
    press(point)
    wait_for(lambda: (f.clicks_on_page() == page + 1, f.clicks_on_page() - page),
             "the page to get the click", timeout=10)
    expect(f.clicks_below() == below, "nothing for the window below", f.clicks_below() - below)


def off_then_clicks_reach_the_page(f):
    off_while_held(f, f.page_point())
    clicks_reach_the_page(f, f.page_point())


def off_after_resize(f):
    window = f.window()
    key("ctrl+shift+t", window=window)
    wait_region(f, [], "empty")
    # The notice came the first time only.
    panel = notice_panel(f.run.form())
    top = extents(panel)[1]
    for _ in range(15):
        expect(extents(panel)[1] == top, "no second notice sliding in", extents(panel))
        time.sleep(0.1)
    _, _, w, h = client_geometry(window)
    run("xdotool", "windowsize", "--sync", str(window), str(w + 160), str(h + 90))
    wait_for(lambda: ((g := client_geometry(window))[2:] == (w + 160, h + 90), g),
             "the window resized", timeout=10)
    wait_region(f, [], "still empty after the resize")
    grown = f.page_point(dx=(w + 160) // 2 - 40)  # in the part the resize added
    off_while_held(f, f.page_point())
    wait_region(f, [(0, 0, w + 160, h + 90)], "the whole resized window")
    clicks_reach_the_page(f, grown)
    expect(f.window() == f.id, f"the same window {f.id:#x}", f"{f.window():#x}")


def all_workspaces(f, by_state):
    """by_state: the window manager records the option as the sticky state (mutter) rather
    than as the desktop (openbox)."""
    window = f.window()

    def recorded():
        if by_state:
            return "_NET_WM_STATE_STICKY" in (s := window_atoms(window, "_NET_WM_STATE")), s
        return (d := window_cardinal(window, "_NET_WM_DESKTOP")) == [ALL_DESKTOPS], d

    key("ctrl+shift+a", window=window)
    wait_for(recorded, "the window on all workspaces", timeout=10)
    # openbox starts with four workspaces, mutter keeps an empty one after the last used.
    run("xdotool", "set_desktop", "1")
    wait_for(lambda: ((d := run("xdotool", "get_desktop").strip()) == "1", d),
             "workspace 2 shown", timeout=10)
    wait_for(lambda: ("IsViewable" in run("xwininfo", "-id", str(window))
                      and "_NET_WM_STATE_HIDDEN" not in (st := window_atoms(window, "_NET_WM_STATE")),
                      st), "the window shown on workspace 2", timeout=10)
    f.screenshot("workspace-2", window=False)
    run("xdotool", "set_desktop", "0")
    key("ctrl+shift+a", window=window)
    wait_for(lambda: ((lambda ok, s: (not ok, s))(*recorded())),
             "the window back on one workspace", timeout=10)


def opacity_keys(f):
    window = f.window()
    for _ in range(3):
        key("ctrl+shift+Down", window=window)
    wait_for(lambda: ((v := window_cardinal(window, "_NET_WM_WINDOW_OPACITY")) == [OPACITY_THREE_DOWN],
                      v and [hex(x) for x in v]),
             f"_NET_WM_WINDOW_OPACITY {OPACITY_THREE_DOWN:#x}", timeout=10)
    slider = find(f.run.form(), "slider")
    expect(slider.get_current_value() == 194, "the slider at 194", slider.get_current_value())
    expect(slider.get_description() == "70%", "its tooltip 70%", repr(slider.get_description()))


def opaque_under_pointer(f, compositor):
    """Ctrl+Shift+O: opaque while the pointer rests over the window, the slider's value once it
    has left. Without a compositor (openbox alone) the entry is disabled and nothing changes."""
    window = f.window()
    x, y, w, h = client_geometry(window)
    outside = (x + w + 40, y + h + 40)
    move_to(outside, over_x_window=False)
    key("ctrl+shift+o", window=window)

    def opacity(wanted):
        # Fully opaque is the property's absence (or its largest value).
        accepted = [wanted] if wanted != 0xFFFFFFFF else [None, [0xFFFFFFFF]]
        accepted = [a if a is None or isinstance(a, list) else [a] for a in accepted]
        return lambda: ((v := window_cardinal(window, "_NET_WM_WINDOW_OPACITY")) in accepted,
                        v and [hex(n) for n in v])

    move_to(f.page_point())
    if not compositor:
        time.sleep(1)
        ok, seen = opacity(OPACITY_THREE_DOWN)()
        expect(ok, "the opacity left at the slider's value", seen)
        return
    wait_for(opacity(0xFFFFFFFF), "the window opaque under the pointer", timeout=10)
    move_to(outside, over_x_window=False)
    wait_for(opacity(OPACITY_THREE_DOWN), "the slider's opacity once the pointer left", timeout=10)
    key("ctrl+shift+o", window=window)


def full_screen_in_window(f):
    window = f.window()
    box = find(f.run.form(), "combo box")
    key("ctrl+shift+f", window=window)
    url = f.server.url("/video.html")
    key("ctrl+l", window=window)
    run("xdotool", "type", "--delay", "20", url)
    press(centre(find(f.run.form(), "push button", "S")))
    before = client_geometry(window)
    colour = PAGES["/video.html"][1]
    x, y, w, h = before
    wait_for(lambda: ((c := Screenshot(window=window).pixel(w // 2, 51 + (h - 75) // 2)) == colour, c),
             "the video page shown", timeout=30, interval=0.3)
    press((x + w // 2, y + h // 2))
    wait_for(lambda: (not has_state(box, Atspi.StateType.SHOWING), "the address box still shows"),
             "the bars gone for the page's full screen", timeout=10)
    expect(client_geometry(window) == before, f"the window kept at {before}",
           client_geometry(window))
    # The page fills the window, top row to bottom row.
    shot = Screenshot(window=window)
    expect(shot.pixel(w // 2, 5) == colour and shot.pixel(w // 2, h - 5) == colour,
           f"the page's colour {colour} at the window's top and bottom",
           (shot.pixel(w // 2, 5), shot.pixel(w // 2, h - 5)))
    expect("_NET_WM_STATE_FULLSCREEN" not in window_atoms(window, "_NET_WM_STATE"),
           "the window not full screen", window_atoms(window, "_NET_WM_STATE"))
    f.screenshot("page-full-screen-in-window")
    key("Escape", window=window)
    wait_for(lambda: (has_state(box, Atspi.StateType.SHOWING), "the address box still hidden"),
             "the bars back after Escape", timeout=10)
    expect(client_geometry(window) == before, f"the window kept at {before}",
           client_geometry(window))
    key("ctrl+shift+f", window=window)


def bars_hidden(f):
    window = f.window()
    box = find(f.run.form(), "combo box")
    before = client_geometry(window)
    key("ctrl+shift+b", window=window)
    wait_for(lambda: (not has_state(box, Atspi.StateType.SHOWING), "the address box shows"),
             "the bars hidden", timeout=10)
    expect(client_geometry(window) == before, f"the window kept at {before}",
           client_geometry(window))
    time.sleep(0.5)
    f.screenshot("bars-hidden")
    # The options stay in the page's own menu: its last entry, and there the last one again
    # shows the bars.
    x, y, w, h = before
    press((x + w // 2, y + h // 2), button=3)
    wait_menus(f, 1, "the page's menu")
    run("xdotool", "key", "Up", "Right")
    wait_menus(f, 2, "the options submenu beside the page's menu")
    time.sleep(0.3)
    f.screenshot("page-menu-options", window=False)
    run("xdotool", "key", "Up", "Return")
    wait_for(lambda: (has_state(box, Atspi.StateType.SHOWING), "the address box hidden"),
             "the bars back from the page's menu", timeout=10)


def floating_steps(step, binary, artifacts, server, wayland=False, env=None):
    """Runs the floating options' steps on a program of their own; step(name, action, *args)
    runs and records each one."""
    f = Floating(binary, artifacts, server, env=env)
    try:
        step("floating: started on the clicks page, a window of the test's own below", started, f)
        if not f.ready:
            return
        step("floating: the slider has an accessible name", slider_has_a_name, f)
        step("floating: the bottom bar's menu holds the options; its last hides the bars",
             bar_menu_holds_the_options, f)
        step("floating: click-through on: a real click reaches the window below (not on mutter "
             "43 or 48: no window), the page gets "
             "nothing, same window, still above, a notice says how back",
             click_through_passes_clicks, f, not wayland)
        step("floating: holding Ctrl+Shift, a click reaches the page", ctrl_shift_takes_the_click, f)
        step("floating: off (Ctrl+Shift held, T): clicks reach the page", off_then_clicks_reach_the_page, f)
        step("floating: on, resized, off: the grown part takes clicks; no second notice",
             off_after_resize, f)
        step("floating: all workspaces: shown on workspace 2, and back",
             all_workspaces, f, wayland)
        step("floating: Ctrl+Shift+Down three times: slider 194 (70%), opacity 0xc2c2c2c2",
             opacity_keys, f)
        step("floating: opaque under the pointer (disabled without a compositor)",
             opaque_under_pointer, f, wayland)
        step("floating: bars hidden: the page fills the window, the page's menu has the options",
             bars_hidden, f)
        step("floating: a page's full screen fills the window, which keeps its geometry; Esc",
             full_screen_in_window, f)
    finally:
        f.stop()


def main():
    binary, artifacts = sys.argv[1], sys.argv[2]
    shutil.rmtree(artifacts, ignore_errors=True)
    os.makedirs(artifacts)
    wayland = bool(os.environ.get("WAYLAND_DISPLAY"))
    server = PageServer()
    steps = Steps()
    try:
        floating_steps(steps, binary, artifacts, server, wayland=wayland)
    finally:
        server.stop()
    return steps.summary()


if __name__ == "__main__":
    sys.exit(main())
