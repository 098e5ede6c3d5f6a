# One run of the program as a person starts it (command line, environment, working folder),
# and where its window and controls are: the X window through the window manager, the
# controls through AT-SPI.
import os
import signal
import subprocess

from desktop import (StepFailed, application, expect, find, find_all, fresh, tree_text,
                     visible_windows, wait_for, whole_text, window_atoms, window_has)


_sandbox_note_given = False


def program_command(binary, *arguments):
    """The program's command line. Root must switch the web view's sandbox off itself, as in
    Chromium (the program refuses to start otherwise); the run says so once."""
    global _sandbox_note_given
    if os.geteuid() != 0:
        return [binary, *arguments]
    if not _sandbox_note_given:
        print("note: running as root, so the program runs with --no-sandbox "
              "(the web view's sandbox off)", flush=True)
        _sandbox_note_given = True
    return [binary, "--no-sandbox", *arguments]


class Run:
    def __init__(self, command, artifacts, label, env=None, cwd=None, preexec=None):
        """command: the program and its arguments (program_command adds what root needs)."""
        self.artifacts = artifacts
        self.label = label
        self.log_path = os.path.join(artifacts, f"{label}.log")
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen(program_command(*command), env=env, cwd=cwd,
                                        stdout=self.log, stderr=subprocess.STDOUT,
                                        preexec_fn=preexec)
        self.pid = self.process.pid

    def log_text(self):
        self.log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def x_windows(self):
        """The program's main windows on the X server (none when it runs on Wayland)."""
        return [w for w in visible_windows(self.pid, ".*")
                if "_NET_WM_WINDOW_TYPE_NORMAL" in window_atoms(w, "_NET_WM_WINDOW_TYPE")
                and not window_has(w, "WM_TRANSIENT_FOR")]

    def window(self):
        found = self.x_windows()
        expect(len(found) == 1, "one main window of the program on the X server", found)
        return found[0]

    def app(self):
        app = application(self.pid)
        if app is None:
            raise StepFailed(f"expected process {self.pid} on the accessibility bus; it is not")
        return fresh(app)

    def form(self):
        app = self.app()
        for node in find_all(app, "filler") + find_all(app, "frame") + find_all(app, "window"):
            if node.get_parent() is not None and node.get_parent().get_role_name() == "application":
                return node
        raise StepFailed(f"expected the main window on the accessibility bus; saw {tree_text(app)}")

    def wait_form(self, timeout=60):
        def probe():
            if self.process.poll() is not None:
                raise StepFailed(f"the program ended (exit {self.process.returncode}): "
                                 f"{self.log_text()[-2000:]}")
            return True, self.form()
        return wait_for(probe, "the main window on the accessibility bus", timeout=timeout,
                        interval=0.2)

    def control(self, role, name=None):
        node = find(self.form(), role, name)
        if node is None:
            raise StepFailed(f"expected a {role} named {name!r}; saw {tree_text(self.form())}")
        return node

    def address_text(self):
        box = find(self.form(), "combo box")
        expect(box is not None, "the address box", tree_text(self.form()))
        edit = find(box, "text")
        expect(edit is not None, "an editable text in the address box", tree_text(box))
        return whole_text(edit.get_text_iface())

    def stop(self, timeout=30):
        """Asks the program to end as the desktop does; returns its exit status."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
                raise StepFailed(f"expected the program to end within {timeout} s of SIGTERM")
        self.log.close()
        return self.process.returncode

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


class Steps:
    """Runs named steps, prints one line each, and counts them for the closing line."""

    def __init__(self):
        self.passed, self.failed = [], []

    def __call__(self, name, action, *args):
        import time
        started = time.monotonic()
        try:
            result = action(*args)
        except StepFailed as error:
            self.failed.append(name)
            print(f"FAIL {name}: {error}", flush=True)
            return None
        self.passed.append(name)
        print(f"ok   {name} ({time.monotonic() - started:.1f} s)", flush=True)
        return result if result is not None else True

    def summary(self):
        print(f"{len(self.passed)} passed, {len(self.failed)} failed")
        return 1 if self.failed else 0
