#!/usr/bin/python3
# The program as an ordinary user meets it: installed by `cmake --install` into a folder only
# root may write, started by a user who is not root (the web view's sandbox on), keeping the
# bookmarks in the user's data folder across restarts. Runs as that user inside its own
# private desktop (tools/with-desktop); tests/e2e/run-installed-user.sh sets it up.
# Usage: installed_user_e2e.py <installed Quillmoor> <folder for logs>
import os
import sys
import tempfile
import time

from desktop import (Atspi, StepFailed, centre, click_at, client_geometry, expect, extents, find,
                     find_all, has_state, key, text_of, tree_text, type_text, wait_for,
                     window_name)
from pages import PAGES, PageServer
from session import Run, Steps

BOM = b"\xef\xbb\xbf"
SANDBOX_OFF_NOTICE = "the web view's sandbox is off"


class User:
    """The user's home (fresh for this run) and the program started the way a launcher does."""

    def __init__(self, binary, artifacts):
        self.binary = binary
        self.artifacts = artifacts
        self.home = tempfile.mkdtemp(prefix="quillmoor-home-")
        self.data_file = os.path.join(self.home, ".local", "share", "Quillmoor", "MyApp.dat")
        self.runs = 0

    def start(self, address):
        self.runs += 1
        env = {name: value for name, value in os.environ.items()
               if not name.startswith(("XDG_", "QTWEBENGINE_"))}
        env.update(HOME=self.home, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        # Started from the home folder, as a desktop launcher does.
        run = Run([self.binary, address], self.artifacts, f"run{self.runs}", env=env,
                  cwd=self.home)
        run.wait_form()
        return run


def caption_is(run, title):
    def probe():
        windows = run.x_windows()
        return len(windows) == 1 and window_name(windows[0]) == title, \
            [window_name(w) for w in windows]
    wait_for(probe, f"the caption {title!r}", timeout=60, interval=0.2)


def address_box(run):
    box = find(run.form(), "combo box")
    expect(box is not None, "the address box", tree_text(run.form()))
    return box


def entries(run):
    lists = find_all(address_box(run), "list")
    expect(bool(lists), "the address box's drop-down list", tree_text(address_box(run)))
    return [item.get_name() for item in find_all(lists[0], "list item")]


def list_is(run, wanted):
    wait_for(lambda: (entries(run) == wanted, entries(run)), f"the bookmark list {wanted}",
             timeout=10)


def press(run, caption):
    node = run.control("push button", caption)
    click_at(*centre(node))


def open_address(run, url, title):
    edit = find(address_box(run), "text")
    click_at(*centre(edit))
    key("ctrl+a")
    type_text(url)
    wait_for(lambda: (run.address_text() == url, run.address_text()),
             f"the address box to read {url!r}", timeout=10)
    press(run, "S")
    caption_is(run, title)


def notice_gone(run):
    """Waits, as a person does, for the notice that rests over the middle of the address box
    to slide away: a click there meanwhile lands on the notice."""
    boxes = [n for n in find_all(run.form(), "frame") if extents(n)[2:] == (185, 50)]
    expect(len(boxes) == 1, "one 185 x 50 notice panel", len(boxes))
    client_y = client_geometry(run.window())[1]

    def gone():
        _, y, _, h = extents(boxes[0])
        return y + h <= client_y, f"the notice panel's bottom at row {y + h - client_y}"
    wait_for(gone, "the notice to slide out above the client area", timeout=10)


def bookmark(run, wanted):
    press(run, "B")
    list_is(run, wanted)
    notice_gone(run)


def choose_and_delete(run, url, title, remaining):
    box = address_box(run)
    x, y, w, h = extents(box)
    click_at(x + w - 8, y + h // 2)  # the drop-down arrow

    def shown():
        items = [n for n in find_all(run.app(), "list item", url)
                 if has_state(n, Atspi.StateType.SHOWING)]
        return bool(items), items
    items = wait_for(shown, f"{url!r} in the opened drop-down list", timeout=10)
    click_at(*centre(items[0]))
    caption_is(run, title)  # choosing an entry runs Go on it
    press(run, "D")
    list_is(run, remaining)
    notice_gone(run)


def sandboxed(run):
    """The web view's pages render in Chromium's sandbox: no --no-sandbox anywhere, and the
    renderer under a seccomp filter in a user namespace of its own."""
    expect(os.geteuid() != 0, "a user other than root", "root")
    expect(SANDBOX_OFF_NOTICE not in run.log_text(), "no word of the sandbox being off",
           run.log_text()[-500:])

    def helpers():
        """The web engine's helper processes under the program, with their status."""
        found = []
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                # Chromium rewrites its helpers' titles as one line with blanks between.
                argv = open(f"/proc/{pid}/cmdline", "rb").read().replace(b"\0", b" ").split()
                status = open(f"/proc/{pid}/status").read()
            except OSError:
                continue
            fields = dict(line.split(":", 1) for line in status.splitlines() if ":" in line)
            if (not argv or not argv[0].endswith(b"QtWebEngineProcess")
                    or int(fields["Uid"].split()[0]) != os.getuid()):
                continue
            try:
                userns = os.readlink(f"/proc/{pid}/ns/user")
            except PermissionError:
                userns = None  # made non-dumpable by the sandbox: out of reach even for us
            found.append((pid, argv, fields["Seccomp"].strip(), userns))
        return found

    def sandboxed_renderer():
        found = helpers()
        # The renderers are forked from the zygote and keep its command line; the seccomp
        # filter marks them.
        return any(seccomp == "2" for _, _, seccomp, _ in found), \
            [(pid, b" ".join(argv[1:3]).decode(), seccomp) for pid, argv, seccomp, _ in found]
    wait_for(sandboxed_renderer, "a web engine process under a seccomp filter (Seccomp: 2)",
             timeout=30)
    own_userns = os.readlink("/proc/self/ns/user")
    found = helpers()
    for pid, argv, seccomp, userns in found:
        expect(b"--no-sandbox" not in argv, f"helper {pid} without --no-sandbox",
               b" ".join(argv)[:300])
        if seccomp == "2":
            expect(userns != own_userns, f"sandboxed helper {pid} in a user namespace of its own",
                   userns)
    print(f"     {sum(s == '2' for _, _, s, _ in found)} of {len(found)} web engine processes "
          f"under a seccomp filter, in their own user namespace", flush=True)


def file_holds(user, wanted):
    expect(os.path.exists(user.data_file), f"{user.data_file} written", "no file")
    data = open(user.data_file, "rb").read()
    if wanted:
        expected = BOM + b"".join(e.encode("utf-8") + b"\r\n" for e in wanted)
    else:
        expected = BOM  # an emptied list leaves the file empty but for its mark
    expect(data == expected, f"MyApp.dat bytes {expected!r}", repr(data))


def nothing_beside_the_program(binary):
    folder = os.path.dirname(binary)
    expect(not os.access(folder, os.W_OK), f"{folder} not writable for this user", "writable")
    beside = os.path.join(folder, "MyApp.dat")
    expect(not os.path.exists(beside), f"no {beside}", "it exists")


def closed(run):
    expect(run.stop() == 0, "exit status 0", run.process.returncode)


def main():
    binary, artifacts = sys.argv[1], sys.argv[2]
    os.makedirs(artifacts, exist_ok=True)
    server = PageServer()
    first, second = server.url("/first.html"), server.url("/second.html")
    first_title, second_title = PAGES["/first.html"][0], PAGES["/second.html"][0]
    user = User(binary, artifacts)
    steps = Steps()
    run = None
    try:
        expect(not os.path.exists(user.data_file), "a user without bookmarks", user.data_file)
        run = user.start(first)
        steps("installed, as a user: starts on the address given, page title in the caption",
              caption_is, run, first_title)
        steps("the web view's sandbox is on", sandboxed, run)
        steps("B bookmarks the first page", bookmark, run, [first])
        steps("a second page, bookmarked on top", lambda: (open_address(run, second, second_title),
                                                          bookmark(run, [second, first])))
        steps("closed", closed, run)
        steps("both bookmarks in the data folder", file_holds, user, [second, first])
        steps("nothing written beside the installed program", nothing_beside_the_program, binary)

        run = user.start(first)
        steps("restart: both bookmarks are back", list_is, run, [second, first])
        steps("each one chosen and deleted with D", lambda: (
            choose_and_delete(run, second, second_title, [first]),
            choose_and_delete(run, first, first_title, [])))
        steps("closed", closed, run)
        steps("the emptied list is kept: the file holds no entry", file_holds, user, [])

        run = user.start(second)
        steps("restart: the deleted bookmarks stay deleted", list_is, run, [])
        steps("B bookmarks the second page again", lambda: (caption_is(run, second_title),
                                                            bookmark(run, [second])))
        steps("closed", closed, run)
        steps("the data folder holds just that bookmark", file_holds, user, [second])

        run = user.start(first)
        steps("restart: exactly that bookmark is back", list_is, run, [second])
        steps("closed", closed, run)
        steps("the file is unchanged by a run without changes", file_holds, user, [second])
    finally:
        if run is not None:
            run.kill()
        server.stop()
    return steps.summary()


if __name__ == "__main__":
    sys.exit(main())
