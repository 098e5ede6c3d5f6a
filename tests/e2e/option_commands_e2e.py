#!/usr/bin/python3
# The option commands against the real program: `Quillmoor --on-top ...` and `--opacity N` set
# the running window (seen through the window manager's properties and AT-SPI), report a bad
# value and the absence of a running copy, and reach two copies alike.
# Usage (inside tools/with-desktop, as run-e2e.sh starts it):
#   option_commands_e2e.py <Quillmoor binary> <folder for logs>
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from desktop import (StepFailed, Atspi, expect, has_state, wait_for, window_atoms,
                     window_cardinal, window_has)
from session import Run

ABOVE = "_NET_WM_STATE_ABOVE"


def opacity_property(position):
    """_NET_WM_WINDOW_OPACITY for a slider position: position/255 of 0xffffffff."""
    return position * 0x01010101


class Copy(Run):
    """One running copy of the program, on a local page (no title lookup, no error box)."""

    def __init__(self, binary, page, artifacts, label, env):
        super().__init__([binary, page], artifacts, label, env=env, cwd=os.path.dirname(page))
        self.main = wait_for(lambda: (len(w := self.x_windows()) == 1, w and w[0]),
                             f"the main window of {label}", timeout=60, interval=0.2)
        self.wait_form()

    def above(self):
        return ABOVE in window_atoms(self.main, "_NET_WM_STATE")

    def on_top_ticked(self):
        return has_state(self.control("check box", "最前面表示"), Atspi.StateType.CHECKED)

    def slider(self):
        return self.control("slider")

    def opacity(self):
        value = window_cardinal(self.main, "_NET_WM_WINDOW_OPACITY")
        # Qt may drop the property for a fully opaque window instead of writing 0xffffffff.
        return value[0] if value else 0xFFFFFFFF

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(30)
        self.log.close()


def main():
    binary, artifacts = sys.argv[1], sys.argv[2]
    wait_for(lambda: (window_has("root", "_NET_SUPPORTING_WM_CHECK"), "no window manager"),
             "a window manager on the display", timeout=30, interval=0.2)
    shutil.rmtree(artifacts, ignore_errors=True)
    os.makedirs(artifacts)
    folder = tempfile.mkdtemp(prefix="quillmoor-options-")
    program = os.path.join(folder, "Quillmoor")
    shutil.copy2(binary, program)
    page = os.path.join(folder, "page.html")
    with open(page, "w", encoding="utf-8") as f:
        f.write("<!doctype html><title>Options</title><p>options</p>")
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8",
               XDG_DATA_HOME=os.path.join(folder, "data"))

    def command(*arguments):
        """Runs an option command; its exit status, stderr, and how long it took."""
        started = time.monotonic()
        result = subprocess.run([program, *arguments], env=env, capture_output=True, timeout=120)
        return (result.returncode, result.stderr.decode("utf-8", "replace"),
                time.monotonic() - started)

    def expect_command(arguments, status, stderr_has=""):
        code, stderr, took = command(*arguments)
        name = " ".join(arguments)
        expect(code == status, f"`Quillmoor {name}` to exit {status}", f"{code}: {stderr!r}")
        expect(stderr_has in stderr if stderr_has else not stderr.strip(),
               f"stderr of `{name}` with {stderr_has!r}" if stderr_has else f"`{name}` silent",
               repr(stderr))
        print(f"     Quillmoor {name}: exit {code} after {took * 1000:.0f} ms", flush=True)

    passed, failed = [], []
    copies = []

    def step(name, action):
        try:
            action()
        except StepFailed as error:
            failed.append(name)
            print(f"FAIL {name}: {error}", flush=True)
            return
        passed.append(name)
        print(f"ok   {name}", flush=True)

    def no_copy_running():
        expect_command(["--on-top", "off"], 1, "Quillmoor: 起動中の Quillmoor がありません。")

    def first_copy_starts():
        copies.append(Copy(program, page, artifacts, "first", env))
        first = copies[0]
        expect(first.above(), f"{ABOVE} at start", window_atoms(first.main, "_NET_WM_STATE"))
        expect(first.on_top_ticked(), "'最前面表示' ticked at start", "it is not")

    def on_top_off_and_back():
        first = copies[0]
        expect_command(["--on-top", "off"], 0)
        # Applied by the time the command ends: the box is cleared and its handler has asked
        # the window manager, which drops the state on its own time.
        expect(not first.on_top_ticked(), "'最前面表示' cleared once the command ended",
               "still ticked")
        wait_for(lambda: (not first.above(), window_atoms(first.main, "_NET_WM_STATE")),
                 f"_NET_WM_STATE without {ABOVE}", timeout=10)
        expect_command(["--on-top", "toggle"], 0)
        expect(first.on_top_ticked(), "'最前面表示' ticked again", "still cleared")
        wait_for(lambda: (first.above(), window_atoms(first.main, "_NET_WM_STATE")),
                 f"_NET_WM_STATE with {ABOVE} again", timeout=10)

    def opacity_by_percentage():
        first = copies[0]
        # Percentage, the slider's lowest position whose tooltip reads it.
        for percent, position in (("50", 153), ("0%", 50), ("1", 53), ("100", 255)):
            expect_command(["--opacity", percent], 0)
            slider = first.slider()
            expect(slider.get_current_value() == position, f"the slider at {position}",
                   slider.get_current_value())
            text = percent if percent.endswith("%") else percent + "%"
            expect(slider.get_description() == text, f"the slider's tooltip {text!r}",
                   repr(slider.get_description()))
            wait_for(lambda: (first.opacity() == opacity_property(position), hex(first.opacity())),
                     f"_NET_WM_WINDOW_OPACITY {opacity_property(position):#x}", timeout=10)
        expect(first.above(), "stay-on-top untouched by the opacity", "it is off")

    def bad_values_change_nothing():
        first = copies[0]
        expect_command(["--opacity", "30"], 0)
        expect_command(["--opacity", "150"], 2, "使える値: 0 から 100 までの整数")
        expect_command(["--on-top", "yes"], 2, "使える値: on、off、toggle")
        expect(first.slider().get_current_value() == 112, "the slider still at 112 (30%)",
               first.slider().get_current_value())
        expect(first.above() and first.on_top_ticked(), "still above others", "it is not")

    def two_copies_both_apply():
        copies.append(Copy(program, page, artifacts, "second", env))
        expect_command(["--on-top", "off"], 0)
        for copy in copies:
            expect(not copy.on_top_ticked(), f"'最前面表示' cleared in {copy.label}", "ticked")
            wait_for(lambda: (not copy.above(), window_atoms(copy.main, "_NET_WM_STATE")),
                     f"{copy.label} without {ABOVE}", timeout=10)
        expect_command(["--opacity", "20"], 0)
        for copy in copies:
            wait_for(lambda: (copy.opacity() == opacity_property(91), hex(copy.opacity())),
                     f"{copy.label} at opacity {opacity_property(91):#x}", timeout=10)

    def none_after_both_closed():
        for copy in copies:
            copy.stop()
            expect(copy.process.returncode == 0, f"{copy.label} ended with 0",
                   copy.process.returncode)
        expect_command(["--on-top", "on"], 1, "起動中の Quillmoor がありません。")

    try:
        step("no copy running: exit 1, said so", no_copy_running)
        step("a copy starts above others", first_copy_starts)
        if copies:
            step("--on-top off, then toggle: the box and the window manager follow",
                 on_top_off_and_back)
            step("--opacity N: slider, tooltip N% and _NET_WM_WINDOW_OPACITY", opacity_by_percentage)
            step("bad values: exit 2 with the accepted values, nothing changes",
                 bad_values_change_nothing)
            step("two copies: both apply", two_copies_both_apply)
            step("both closed: exit 1 again", none_after_both_closed)
    finally:
        for copy in copies:
            try:
                copy.stop()
            except Exception:
                copy.process.kill()
        shutil.rmtree(folder, ignore_errors=True)
    print(f"{len(passed)} passed, {len(failed)} failed", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
