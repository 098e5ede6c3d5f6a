#!/usr/bin/python3
# The program as an ordinary user meets it: installed by `cmake --install` into a folder only
# root may write, started by a user who is not root (the web view's sandbox on), keeping the
# bookmarks in the user's data folder across restarts. Runs as that user inside its own
# private desktop (tools/with-desktop); tests/e2e/run-installed-user.sh sets it up.
# Usage: installed_user_e2e.py <installed Quillmoor> <folder for logs>
import os
import struct
import sys
import tempfile
import time
import urllib.parse
import zlib

from desktop import (Atspi, StepFailed, centre, click_at, client_geometry, expect, extents, find,
                     find_all, has_state, key, text_of, tree_text, type_text, wait_for,
                     notice_panel, window_name)
from pages import (PAGES, LoginProxy, PageServer, local_page, local_pictures_page,
                   local_window_reader)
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

    def start(self, address, desktop_env=None):
        self.runs += 1
        env = {name: value for name, value in os.environ.items()
               if not name.startswith(("XDG_", "QTWEBENGINE_"))}
        env.update(HOME=self.home, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.update(desktop_env or {})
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
    box = notice_panel(run.form())
    client_y = client_geometry(run.window())[1]

    def gone():
        _, y, _, h = extents(box)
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


def png(width, height):
    """A plain red picture of the given size."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    rows = b"".join(b"\0" + b"\xff\0\0" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def save_download(user, server):
    """A page saved into Downloads with its picture, beside a file the user keeps private."""
    folder = os.path.join(user.home, "Downloads")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "invoice.html"), "wb") as f:
        f.write(local_page(server.url("/report.html")))
    with open(os.path.join(folder, "own.png"), "wb") as f:
        f.write(png(7, 5))
    with open(os.path.join(folder, "secret.txt"), "w") as f:
        f.write("PRIVATE KEY")
    return os.path.join(folder, "invoice.html")


def local_page_reads_nothing(server):
    def report():
        found = [r for r in server.requests() if r.startswith("/report.html?")]
        return bool(found), found
    found = wait_for(report, "the local page's report", timeout=60)
    read = dict(urllib.parse.parse_qsl(found[0].split("?", 1)[1]))
    wanted = {"image": "7x5", "fetch": "blocked", "system": "blocked", "xhr": "blocked"}
    expect(read == wanted, f"its own image shown and no other file read: {wanted}", read)
    expect(all("PRIVATE" not in r for r in server.requests()), "the secret never reaches a server",
           server.requests())


def report_with(server, name):
    """The query of the first report that carries `name`."""
    def report():
        for r in server.requests():
            if r.startswith("/report.html?"):
                query = dict(urllib.parse.parse_qsl(r.split("?", 1)[1]))
                if name in query:
                    return True, query
        return False, server.requests()
    return wait_for(report, f"a local page's report with {name!r}", timeout=60)


def save_pictures(user, server):
    """A picture the user keeps in Pictures; a page in Downloads beside its own picture and a
    link to that one (as an unpacked archive can hold); a page saved straight into the home
    folder, beside a picture of its own, that asks for the one in Pictures by its path."""
    pictures = os.path.join(user.home, "Pictures")
    os.makedirs(pictures, exist_ok=True)
    with open(os.path.join(pictures, "secret.png"), "wb") as f:
        f.write(png(3, 3))
    downloads = os.path.join(user.home, "Downloads")
    os.symlink(os.path.join(pictures, "secret.png"), os.path.join(downloads, "photo.png"))
    report = server.url("/report.html")
    album = os.path.join(downloads, "album.html")
    with open(album, "wb") as f:
        f.write(local_pictures_page(report, ["own.png", "photo.png"]))
    saved = os.path.join(user.home, "saved.html")
    with open(saved, "wb") as f:
        f.write(local_pictures_page(report, ["beside.png", "Pictures/secret.png"]))
    with open(os.path.join(user.home, "beside.png"), "wb") as f:
        f.write(png(5, 4))
    return album, saved


def pictures_as_expected(server, wanted):
    found = report_with(server, next(iter(wanted)))
    print(f"     reported: {found}", flush=True)
    for name, shown in wanted.items():
        value = found.get(name, "")
        if shown:
            expect(value.startswith(shown + " "), f"{name} shown, {shown}", value)
        else:
            expect(value == "blocked", f"{name} not loaded at all", value)


def save_reader(user, server):
    """A note the user keeps in Documents, and a page in Downloads that tries to read it through
    a window it opens."""
    documents = os.path.join(user.home, "Documents")
    os.makedirs(documents, exist_ok=True)
    notes = os.path.join(documents, "notes.html")
    with open(notes, "w") as f:
        f.write("<html><body>PRIVATE NOTES</body></html>")
    reader = os.path.join(user.home, "Downloads", "reader.html")
    with open(reader, "wb") as f:
        f.write(local_window_reader(server.url("/report.html"), "file://" + notes))
    return reader


def tick_open_new_window(run):
    box = run.control("check box", "OpenNewWindow")
    click_at(*centre(box))
    wait_for(lambda: (has_state(box, Atspi.StateType.CHECKED), "not ticked"),
             "OpenNewWindow ticked", timeout=10)


def window_reads_nothing(run, server):
    for _ in range(5):
        click_at(*page_centre(run))
        try:
            found = report_with(server, "read")
            break
        except StepFailed:
            continue
    else:
        raise StepFailed("expected the local page to report after a click; it did not")
    print(f"     reported: {found}", flush=True)
    expect("PRIVATE" not in found["read"], "nothing of the other file read", found)
    time.sleep(2)  # the title lookup of the report's address, and any late report
    expect(all("PRIVATE" not in r for r in server.requests()),
           "the other file's text reaches no server, by the view or the title lookup",
           server.requests())
    windows = run.x_windows()
    expect(len(windows) == 1, "no window besides the main one", [window_name(w) for w in windows])


def register_test_handler(user):
    """A program of the desktop for x-qm-test: links, in the user's own folders, that notes
    each link it is started for."""
    handled = os.path.join(user.home, "handled.txt")
    script = os.path.join(user.home, "qm-test-handler")
    with open(script, "w") as f:
        f.write(f'#!/bin/sh\necho "$1" >> {handled}\n')
    os.chmod(script, 0o755)
    applications = os.path.join(user.home, ".local", "share", "applications")
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, "qm-test-handler.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=QM Test Handler\n"
                f"Exec={script} %u\nMimeType=x-scheme-handler/x-qm-test;\nNoDisplay=true\n")
    config = os.path.join(user.home, ".config")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\nx-scheme-handler/x-qm-test=qm-test-handler.desktop\n")
    return handled


def page_centre(run):
    x, y, w, h = client_geometry(run.window())
    return x + w // 2, y + h // 2


def question_buttons(run):
    def shown():
        buttons = [b for b in find_all(run.app(), "push button")
                   if b.get_name() in ("はい", "いいえ") and has_state(b, Atspi.StateType.SHOWING)]
        return len(buttons) == 2, buttons
    return {b.get_name(): b for b in wait_for(shown, "the question's はい and いいえ", timeout=5)}


def ask_with_a_click(run):
    """Clicks the link until the question comes up; checks what it says."""
    for _ in range(5):
        click_at(*page_centre(run))
        try:
            buttons = question_buttons(run)
            break
        except StepFailed:
            continue
    else:
        raise StepFailed("expected a question after a click on the link; none came")
    # The program's name follows once the desktop has said which; はい waits for it.
    def named():
        texts = [n.get_name() + text_of(n) for n in find_all(run.app(), "label")]
        return any("127.0.0.1" in t and "x-qm-test:e2e-hello" in t and "QM Test Handler" in t
                   for t in texts), texts
    wait_for(named, "the question to name the asking host, the link and the program",
             timeout=10)
    return buttons


def other_program_after_yes_only(run, handled):
    click_at(*centre(ask_with_a_click(run)["いいえ"]))
    wait_for(lambda: (not any(b.get_name() == "いいえ" and has_state(b, Atspi.StateType.SHOWING)
                              for b in find_all(run.app(), "push button")), "still open"),
             "the question to close", timeout=10)
    time.sleep(3)  # time enough for a program the answer had started
    expect(not os.path.exists(handled), "nothing started after いいえ", "the handler ran")
    click_at(*centre(ask_with_a_click(run)["はい"]))
    wait_for(lambda: (os.path.exists(handled), "no note yet"), "the handler started", timeout=20)
    time.sleep(1)
    lines = open(handled).read().split()
    expect(lines == ["x-qm-test:e2e-hello"], "the handler started once, for the link", lines)


def data_window_leaves_the_page(run, server, address, title):
    before = server.count("/clicked")
    for _ in range(5):
        click_at(*page_centre(run))
        try:
            wait_for(lambda: (server.count("/clicked") > before, server.count("/clicked")),
                     "the page to take the click", timeout=4)
            break
        except StepFailed:
            continue
    else:
        raise StepFailed("expected the page to take a click; it did not")
    time.sleep(2)  # the view's answer to window.open arrives by then
    expect(run.address_text() == address, f"the address box still at {address}",
           run.address_text())
    windows = run.x_windows()
    expect([window_name(w) for w in windows] == [title], f"one window, captioned {title!r}",
           [window_name(w) for w in windows])


def file_holds(user, wanted):
    expect(os.path.exists(user.data_file), f"{user.data_file} written", "no file")
    data = open(user.data_file, "rb").read()
    if wanted:
        expected = BOM + b"".join(e.encode("utf-8") + b"\r\n" for e in wanted)
    else:
        expected = BOM  # an emptied list leaves the file empty but for its mark
    expect(data == expected, f"MyApp.dat bytes {expected!r}", repr(data))
    # Other users of the machine can neither read the list nor reach its folder.
    modes = {path: oct(os.stat(path).st_mode & 0o7777)
             for path in (user.data_file, os.path.dirname(user.data_file))}
    expect(list(modes.values()) == ["0o600", "0o700"], "the file 0600 in a folder 0700", modes)


def nothing_beside_the_program(binary):
    folder = os.path.dirname(binary)
    expect(not os.access(folder, os.W_OK), f"{folder} not writable for this user", "writable")
    beside = os.path.join(folder, "MyApp.dat")
    expect(not os.path.exists(beside), f"no {beside}", "it exists")


def opened_through_the_proxy(run, proxy, path, title):
    """The title lookup and the view both logged in with the environment's credentials, and the
    page opened without a question to the user."""
    def served():
        return {("lookup", path, 200), ("view", path, 200)} <= set(proxy.log), proxy.log
    wait_for(served, f"{path} served through the proxy to the lookup and to the view",
             timeout=60)
    caption_is(run, title)  # the one window: no login question beside it
    time.sleep(1)
    expect([window_name(w) for w in run.x_windows()] == [title],
           f"one window, captioned {title!r}", [window_name(w) for w in run.x_windows()])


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

        invoice = save_download(user, server)
        run = user.start(invoice)
        steps("a saved page opened from disk shows its image and reads no other file",
              local_page_reads_nothing, server)
        steps("closed", closed, run)

        album, saved = save_pictures(user, server)
        run = user.start(album)
        steps("a saved page shows its own picture, and not one its folder links to elsewhere",
              pictures_as_expected, server, {"own.png": "7x5", "photo.png": None})
        steps("closed", closed, run)
        run = user.start(saved)
        steps("a page saved into the home folder shows the picture beside it, not one below it",
              pictures_as_expected, server, {"beside.png": "5x4", "Pictures/secret.png": None})
        steps("closed", closed, run)

        run = user.start(save_reader(user, server))
        steps("OpenNewWindow ticked on a local page", tick_open_new_window, run)
        steps("a local page reads no other local file through a window it opens",
              window_reads_nothing, run, server)
        steps("closed", closed, run)

        handled = register_test_handler(user)
        scheme, scheme_title = server.url("/scheme.html"), PAGES["/scheme.html"][0]
        run = user.start(scheme, {"XDG_CURRENT_DESKTOP": "GNOME"})
        steps("a page with a link to another program's scheme", caption_is, run, scheme_title)
        steps("the program starts only after はい, not after いいえ",
              other_program_after_yes_only, run, handled)
        data, data_title = server.url("/dataopen.html"), PAGES["/dataopen.html"][0]
        steps("a page that opens a data: window on a click", open_address, run, data, data_title)
        steps("the click leaves the page where it is", data_window_leaves_the_page, run, server,
              data, data_title)
        steps("closed", closed, run)

        # Behind a proxy that asks for a password, named with its credentials in http_proxy
        # (percent-escaped), as a company network may require. The page's host is known only
        # to the proxy.
        proxy = LoginProxy(server, "e2e user", "p@ss:word")
        proxy_url = f"http://e2e%20user:p%40ss%3Aword@127.0.0.1:{proxy.port}"
        run = user.start("http://proxied.test/first.html", {"http_proxy": proxy_url})
        steps("behind a proxy that asks for a password, the page opens",
              opened_through_the_proxy, run, proxy, "/first.html", first_title)
        steps("the web view's sandbox is on behind the proxy", sandboxed, run)
        steps("the address typed behind it opens too", open_address, run,
              "http://proxied.test/second.html", second_title)
        steps("closed", closed, run)
        proxy.stop()
    finally:
        if run is not None:
            run.kill()
        server.stop()
    return steps.summary()


if __name__ == "__main__":
    sys.exit(main())
