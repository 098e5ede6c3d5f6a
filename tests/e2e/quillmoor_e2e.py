#!/usr/bin/python3
# The whole program as its user meets it: started from a copy in a fresh folder, driven with
# keys and clicks, watched through the window manager's properties, screenshots and AT-SPI.
# Expects a desktop (tools/with-desktop) and a network namespace with nothing but loopback.
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from desktop import (StepFailed, Screenshot, application, centre, click_at, client_geometry,
                     expect, extents, run, find, find_all, fresh, has_state, key, notice_panel,
                     role_name, screen_size, text_of, tree_text, type_text, visible_windows, wait_for,
                     window_atoms, window_cardinal, window_has, window_name, Atspi)
from floating_e2e import floating_steps
from pages import PAGES, PageServer, make_test_ca
from session import Run, program_command

SEARCH_PREFIX = "https://www.google.com/search?hl=ja&output=search&q="
HOME = "https://www.google.com"
# What the name lookup of the home page's host reports when there is no network.
LOOKUP_ERROR = "Socket エラー # 11001\nホストが見つかりません。."
# Typed with the keyboard, so ASCII only: xdotool's typing of characters outside the keymap
# is not reliable; the encoding of other scripts is the unit tests' business.
SEARCH_WORDS = "Tom & Jerry #1 50% off"
SEARCH_QUERY = "Tom+%26+Jerry+%231+50%25+off"
NOTICE_GREEN = (71, 215, 100)
BOM = b"\xef\xbb\xbf"
OPACITY_AT_LEFT_END = 0x32323232  # 50/255 of 0xffffffff


class Program:
    """One run of the copied program, and what a person sees of it."""

    def __init__(self, folder, artifacts, label):
        self.folder = folder
        self.artifacts = artifacts
        self.label = label
        # The user's data folder inside the run's folder: nothing of the run lands in the
        # home folder of whoever runs the suite.
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   XDG_DATA_HOME=os.path.join(folder, "data"))
        self.log = open(os.path.join(artifacts, f"{label}.log"), "wb")
        self.process = subprocess.Popen(program_command(os.path.join(folder, "Quillmoor")),
                                        cwd=folder, env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        self.pid = self.process.pid
        self._controls = {}
        self.shots = 0

    # -- what is on screen

    @property
    def window(self):
        """The main window's X window. Looked up each time: the toolkit recreates it when the
        web view first appears in it."""
        found = [w for w in visible_windows(self.pid, ".*")
                 if "_NET_WM_WINDOW_TYPE_NORMAL" in window_atoms(w, "_NET_WM_WINDOW_TYPE")
                 and not window_has(w, "WM_TRANSIENT_FOR")]
        expect(len(found) == 1, "one main window of the program on screen",
               f"{len(found)}: {[window_name(w) for w in found]}")
        return found[0]

    # Found on the accessibility bus as every run of the program is.
    app = Run.app
    form = Run.form

    def control(self, role, name):
        node = self._controls.get((role, name))
        try:
            if node is not None and role_name(node) == role:
                return node
        except Exception:
            pass
        node = find(self.form(), role, name)
        if node is None:
            raise StepFailed(f"expected a {role} named {name!r}; saw {tree_text(self.form())}")
        self._controls[(role, name)] = node
        return node

    def address_box(self):
        box = self._controls.get("address box")
        if box is None:
            box = find(self.form(), "combo box")
            expect(box is not None, "the address box (a combo box)", tree_text(self.form()))
            self._controls["address box"] = box
        box.clear_cache()
        return box

    def notice_box(self):
        """The notice's panel: the program's only 185 x 50 panel."""
        box = self._controls.get("notice")
        if box is None:
            box = self._controls["notice"] = notice_panel(self.form())
        box.clear_cache()
        return box

    def notice_texts(self):
        return [text_of(n) for n in find_all(self.notice_box(), "label") if text_of(n)]

    def address_text(self):
        edit = find(self.address_box(), "text")
        expect(edit is not None, "an editable text in the address box", tree_text(self.address_box()))
        return text_of(edit)

    def bookmark_entries(self):
        lists = find_all(self.address_box(), "list")
        expect(bool(lists), "the address box's drop-down list", tree_text(self.address_box()))
        return [item.get_name() for item in find_all(lists[0], "list item")]

    def caption(self):
        return window_name(self.window)

    def alert(self):
        return find(self.app(), "alert")

    def screenshot(self, what):
        self.shots += 1
        path = os.path.join(self.artifacts, f"{self.label}-{self.shots:02d}-{what}.png")
        return Screenshot(path)

    def page_colour(self):
        """The colour in the middle of the page area."""
        window = self.window
        _, _, w, h = client_geometry(window)
        return Screenshot(window=window).pixel(w // 2, 51 + (h - 51 - 24) // 2)

    # -- what a person does

    def click(self, role, name):
        click_at(*centre(self.control(role, name)))

    def type_into_address_box(self, text):
        edit = find(self.address_box(), "text")
        click_at(*centre(edit))
        key("ctrl+a")
        type_text(text)
        wait_for(lambda: (self.address_text() == text, self.address_text()),
                 f"the address box to read {text!r}", timeout=10)

    def wait_exit(self, timeout=30):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise StepFailed(f"expected the program to end within {timeout} s; it still runs")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


# ---- steps ------------------------------------------------------------------------------------

def dismiss_lookup_error(program):
    """The start-up lookup of the home page fails: its error box comes first; Enter closes it."""
    def alert_up():
        alert = program.alert()
        return alert is not None, "no message box yet"
    wait_for(alert_up, "an error box at start", timeout=60)
    main = visible_windows(program.pid, "^Quillmoor2022$")
    expect(not main, "no main window while the error box is up", f"main window {main} shown")
    alert = program.alert()
    expect(alert.get_name() == "Quillmoor", "the error box captioned 'Quillmoor'",
           repr(alert.get_name()))
    texts = [text_of(n) for n in find_all(alert, "label") if text_of(n)]
    normalised = [t.replace("\r\n", "\n") for t in texts]
    expect(LOOKUP_ERROR in normalised, f"the text {LOOKUP_ERROR!r}", repr(texts))
    boxes = visible_windows(program.pid, "^Quillmoor$")
    expect(len(boxes) == 1, "one window titled 'Quillmoor' on screen", boxes)
    program.screenshot("error-box")
    key("Return", window=boxes[0])
    wait_for(lambda: (program.alert() is None and not visible_windows(program.pid, "^Quillmoor$"),
                      "the error box is still up"), "the error box to close on Enter", timeout=10)


def main_window_shown(program):
    windows = wait_for(lambda: (bool(visible_windows(program.pid, "^Quillmoor2022$")),
                                visible_windows(program.pid, "^Quillmoor2022$")),
                       "the main window captioned 'Quillmoor2022'", timeout=30)
    expect(windows == [program.window], "the main window captioned 'Quillmoor2022'", windows)
    x, y, w, h = client_geometry(program.window)
    expect((w, h) == (721, 416), "a client area of 721 x 416", f"{w} x {h}")
    sw, sh = screen_size()
    # Centred: the client area's centre within a pixel of the screen's.
    expect(abs(2 * x + w - sw) <= 2 and abs(2 * y + h - sh) <= 2,
           f"the window centred on the {sw} x {sh} screen", f"client area at {x},{y}")
    state = window_atoms(program.window, "_NET_WM_STATE")
    expect("_NET_WM_STATE_ABOVE" in state, "_NET_WM_STATE with _NET_WM_STATE_ABOVE", state)
    opacity = window_cardinal(program.window, "_NET_WM_WINDOW_OPACITY")
    expect(opacity in (None, [0xFFFFFFFF]), "the window fully opaque", opacity)
    expect(program.address_text() == HOME, f"{HOME!r} in the address box",
           repr(program.address_text()))
    on_top = program.control("check box", "最前面表示")
    expect(has_state(on_top, Atspi.StateType.CHECKED), "'最前面表示' ticked", "it is not ticked")
    slider = find(program.form(), "slider")
    expect(slider is not None and slider.get_current_value() == 255, "the slider at 255",
           slider and slider.get_current_value())
    program.screenshot("started")


def open_secure_page(program, server, path):
    """https with a certificate from the test CA: the caption's own fetch verifies it."""
    title, _ = PAGES[path]
    url = server.url(path)
    program.type_into_address_box(url)
    program.click("push button", "S")
    wait_for(lambda: (program.caption() == title, repr(program.caption())),
             f"the caption {title!r}", timeout=20)
    expect(server.count(path) >= 1, f"a request for {path} over TLS", server.count(path))
    program.screenshot(path.strip("/").replace(".html", ""))


def open_page(program, server, path):
    title, colour = PAGES[path]
    url = server.url(path)
    fetched_before = server.count(path)
    program.type_into_address_box(url)
    program.click("push button", "S")
    wait_for(lambda: (program.caption() == title, repr(program.caption())),
             f"the caption {title!r}", timeout=20)
    wait_for(lambda: (program.page_colour() == colour, f"page area colour {program.page_colour()}"),
             f"the page (colour {colour}) in the page area", timeout=30, interval=0.3)
    # One fetch for the caption, one by the web view (and one more when it reports the title).
    expect(server.count(path) - fetched_before >= 2, f"at least two requests for {path}",
           server.count(path) - fetched_before)
    expect(program.address_text() == url, f"{url!r} in the address box", repr(program.address_text()))
    program.screenshot(path.strip("/").replace(".html", ""))


def retitling_page_keeps_go_prompt(program, server):
    """A page retitling itself every 100 ms whose title lookups take 1.5 s: its title changes
    merge while a lookup waits, so after 20 s on it a typed address runs at once."""
    open_page(program, server, "/retitling.html")
    time.sleep(20)
    title, _ = PAGES["/second.html"]
    program.type_into_address_box(server.url("/second.html"))
    program.click("push button", "S")
    wait_for(lambda: (program.caption() == title, repr(program.caption())),
             f"the caption {title!r} within a few seconds of S", timeout=6, interval=0.2)
    before = server.lookups("/retitling.html")
    settled(server, ["/second.html"], quiet=2.0)
    followed = server.lookups("/retitling.html") - before
    expect(followed <= 2, "at most two lookups of the page left behind", followed)
    expect(program.caption() == title, f"the caption still {title!r}", repr(program.caption()))


def failing_lookups_show_one_box(program, server):
    """A page retitling itself whose title lookups are refused: one error box, not one per
    change, while it is open and after it is closed."""
    program.type_into_address_box(server.url("/to-refused.html"))
    program.click("push button", "S")
    wait_for(lambda: (program.alert() is not None, "no error box"),
             "an error box for the refused title lookup", timeout=20, interval=0.2)
    time.sleep(3)  # the page retitles itself thirty times meanwhile
    alerts = find_all(program.app(), "alert")
    expect(len(alerts) == 1, "one error box", len(alerts))
    texts = [text_of(n) for n in find_all(alerts[0], "label") if text_of(n)]
    expect("HTTP/1.1 403 Forbidden." in texts, "the box to say 'HTTP/1.1 403 Forbidden.'", texts)
    ok = find(alerts[0], "push button", "OK")
    expect(ok is not None, "an OK button in the error box", tree_text(alerts[0]))
    refused = server.lookups("/refused.html")
    click_at(*centre(ok))
    time.sleep(3)
    expect(program.alert() is None, "no further error box for the same failure",
           tree_text(program.alert() or program.app()))
    expect(server.lookups("/refused.html") > refused, "the page's title lookups went on",
           server.lookups("/refused.html") - refused)
    open_page(program, server, "/second.html")


def search(program):
    program.type_into_address_box(SEARCH_WORDS)
    program.click("push button", "S")
    expected = SEARCH_PREFIX + SEARCH_QUERY
    # The host does not resolve: the view shows its error page and the box follows it.
    wait_for(lambda: (program.address_text() == expected, repr(program.address_text())),
             f"the address box to read {expected!r}", timeout=20, interval=0.2)
    program.screenshot("search")
    # When the view reports that page's title, the caption's own lookup of the same host
    # fails and says so in an error box; the box keeps the search address.
    wait_for(lambda: (program.alert() is not None, "no error box"),
             "the lookup error box for the search page's title", timeout=20, interval=0.2)
    # The view may report more than one title for that page, each raising one such box
    # (a later one over an earlier one): close them all with OK, until none comes for 3 s.
    boxes = 0
    quiet_since = time.monotonic()
    while time.monotonic() - quiet_since < 3 and boxes <= 5:
        alerts = find_all(program.app(), "alert")
        if not alerts:
            time.sleep(0.2)
            continue
        alert = alerts[-1]
        texts = [text_of(n).replace("\r\n", "\n") for n in find_all(alert, "label")]
        expect(LOOKUP_ERROR in texts, f"the error box to say {LOOKUP_ERROR!r}", texts)
        ok = find(alert, "push button", "OK")
        expect(ok is not None, "an OK button in the error box", tree_text(alert))
        click_at(*centre(ok))
        boxes += 1
        wait_for(lambda: (len(find_all(program.app(), "alert")) < len(alerts),
                          f"{len(find_all(program.app(), 'alert'))} error box(es) up"),
                 "the error box to close on OK", timeout=10)
        quiet_since = time.monotonic()
    expect(1 <= boxes <= 5, "one to five lookup error boxes", boxes)
    print(f"     {boxes} lookup error box(es) after the search", flush=True)
    expect(program.address_text() == expected, f"the address box still at {expected!r}",
           repr(program.address_text()))


NOTICE_TEXTS = ["Succes", "登録しました"]


def bookmark_with_notice(program, docs_shot=None):
    client_x, client_y, client_w, _ = client_geometry(program.window)
    notice = program.notice_box()  # found before the click: polling it alone is quick
    program.click("push button", "B")

    def at_rest():
        y = extents(notice)[1] - client_y
        return y == 7, f"the notice panel's top at row {y} of the client area"
    wait_for(at_rest, "the notice at rest at row 7 of the client area", timeout=10,
             interval=0.01)
    # Freeze the program for the screenshot so the half-second rest cannot run out meanwhile;
    # the pause first lets it paint the last step.
    time.sleep(0.1)
    os.kill(program.pid, signal.SIGSTOP)
    try:
        shot = program.screenshot("notice-at-rest")
    finally:
        os.kill(program.pid, signal.SIGCONT)
    expect(program.notice_texts() == NOTICE_TEXTS, f"the notice texts {NOTICE_TEXTS}",
           program.notice_texts())
    # The stripe: five green columns, rows 7 to 56 of the client area, inside the window.
    row = client_y + 30
    greens = [x for x in range(client_x, client_x + client_w) if shot.pixel(x, row) == NOTICE_GREEN]
    expect(len(greens) == 5 and greens[-1] - greens[0] == 4,
           "a green stripe five pixels wide across the notice",
           f"{len(greens)} green pixels at x {greens[:8]}")
    left = greens[0]
    rows = [y - client_y for y in range(client_y, client_y + 80) if shot.pixel(left + 2, y) == NOTICE_GREEN]
    expect(rows == list(range(7, 57)), "the stripe from row 7 to row 56",
           f"rows {rows[:1]}..{rows[-1:]} ({len(rows)} rows)")
    white = shot.pixel(left + 6, client_y + 8)
    expect(white == (255, 255, 255), "the notice's box white beside the stripe", white)
    centre_offset = (left + 185 / 2) - (client_x + client_w / 2)
    expect(abs(centre_offset) <= 2, "the notice centred over the client area",
           f"{centre_offset:+.1f} px off centre")
    # Text drawn in the message column: dark pixels in the title line and in the text below.
    def dark(y0, y1):
        return sum(1 for y in range(client_y + y0, client_y + y1)
                   for x in range(left + 36, left + 185) if max(shot.pixel(x, y)) < 150)
    expect(dark(7, 22) > 20 and dark(22, 57) > 20, "dark text pixels in both lines of the notice",
           f"{dark(7, 22)} in the title line, {dark(22, 57)} below")
    if docs_shot:
        frame = window_cardinal(program.window, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0]
        l, r, t, b = frame
        x, y, w, h = client_geometry(program.window)
        shot.crop(docs_shot, x - l, y - t, w + l + r, h + t + b)

    def gone():
        x, y, w, h = extents(notice)
        return y + h <= client_y, f"the notice panel's bottom at row {y + h - client_y}"
    wait_for(gone, "the notice to slide out above the client area", timeout=10)
    expect(program.bookmark_entries() == [program.address_text()],
           "the address bookmarked as the only list entry", program.bookmark_entries())


def choose_bookmark(program, server, path):
    title, colour = PAGES[path]
    url = server.url(path)
    fetched_before = server.count(path)
    box = program.address_box()
    x, y, w, h = extents(box)
    click_at(x + w - 8, y + h // 2)  # the drop-down arrow

    def entry_shown():
        items = [n for n in find_all(program.app(), "list item", url)
                 if has_state(n, Atspi.StateType.SHOWING)]
        return bool(items), f"entries shown: {program.bookmark_entries()}"
    wait_for(entry_shown, f"{url!r} in the opened drop-down list", timeout=10)
    items = [n for n in find_all(program.app(), "list item", url) if has_state(n, Atspi.StateType.SHOWING)]
    click_at(*centre(items[0]))
    wait_for(lambda: (program.caption() == title, repr(program.caption())),
             f"the caption {title!r} after choosing the bookmark", timeout=20)
    wait_for(lambda: (program.page_colour() == colour, f"page area colour {program.page_colour()}"),
             f"the bookmarked page (colour {colour}) in the page area", timeout=30, interval=0.3)
    expect(server.count(path) > fetched_before, f"new requests for {path}", "none")
    program.screenshot("bookmark-chosen")


def stay_on_top_off(program):
    before = client_geometry(program.window)
    program.click("check box", "最前面表示")
    wait_for(lambda: ("_NET_WM_STATE_ABOVE" not in (s := window_atoms(program.window, "_NET_WM_STATE")), s),
             "_NET_WM_STATE without _NET_WM_STATE_ABOVE", timeout=10)
    box = program.control("check box", "最前面表示")
    expect(not has_state(box, Atspi.StateType.CHECKED), "'最前面表示' cleared", "still ticked")
    expect(client_geometry(program.window) == before, f"the window left at {before}",
           client_geometry(program.window))


def slider_to_left_end(program):
    slider = find(program.form(), "slider")
    key("Tab")  # from the check box to the slider
    wait_for(lambda: (has_state(slider, Atspi.StateType.FOCUSED), "the slider has no focus"),
             "the slider focused after Tab", timeout=5)
    key("Home")
    wait_for(lambda: ((v := window_cardinal(program.window, "_NET_WM_WINDOW_OPACITY")) == [OPACITY_AT_LEFT_END],
                      v and [hex(x) for x in v]),
             f"_NET_WM_WINDOW_OPACITY {OPACITY_AT_LEFT_END:#x}", timeout=10)
    expect(slider.get_current_value() == 50, "the slider at 50", slider.get_current_value())
    state = window_atoms(program.window, "_NET_WM_STATE")
    expect("_NET_WM_STATE_ABOVE" not in state, "stay-on-top still off", state)
    program.screenshot("translucent")


def close_window(program):
    key("alt+F4", window=program.window)
    code = program.wait_exit()
    expect(code == 0, "exit status 0 after closing", code)


def file_holds(folder, entries):
    path = os.path.join(folder, "MyApp.dat")
    expect(os.path.exists(path), f"{path} written", "no file")
    data = open(path, "rb").read()
    wanted = file_bytes(entries)
    expect(data == wanted, f"MyApp.dat bytes {wanted!r}", repr(data))


def file_bytes(entries):
    return BOM + b"".join(e.encode("utf-8") + b"\r\n" for e in entries)


def portable_copy(binary, entries=None):
    """A fresh folder with the program and, beside it, its bookmark file (which keeps a copy
    in a writable folder portable; without one the user's data folder would be used)."""
    folder = tempfile.mkdtemp(prefix="quillmoor-e2e-")
    shutil.copy2(binary, os.path.join(folder, "Quillmoor"))
    with open(os.path.join(folder, "MyApp.dat"), "wb") as f:
        f.write(file_bytes(entries) if entries else b"")
    return folder


def started(program):
    dismiss_lookup_error(program)
    wait_for(lambda: (bool(visible_windows(program.pid, "^Quillmoor2022$")), "no main window"),
             "the main window", timeout=30)


def bookmark_typed(program, text):
    before = program.bookmark_entries()
    program.type_into_address_box(text)
    program.click("push button", "B")
    wait_for(lambda: (program.bookmark_entries() == [text] + before, program.bookmark_entries()),
             f"{text!r} bookmarked on top of {before}", timeout=10)


def delete_chosen(program, server, path):
    """The entry chosen from the drop-down list (Go opens it; the page's address is the
    entry's text, so it stays selected) is deleted with D."""
    before = program.bookmark_entries()
    choose_bookmark(program, server, path)
    program.click("push button", "D")
    after = [e for e in before if e != server.url(path)]
    wait_for(lambda: (program.bookmark_entries() == after, program.bookmark_entries()),
             f"{server.url(path)!r} deleted, leaving {after}", timeout=10)


def two_copies(binary, artifacts, server, first_closes_first):
    """Two copies of the program at once on one file: each bookmarks one entry, the first
    also deletes an entry the second leaves alone. Whatever the order of closing, both
    additions are in the file and the deleted entry stays deleted."""
    deleted = server.url("/first.html")
    folder = portable_copy(binary, [deleted, "keep-me"])
    label = "first-closes-first" if first_closes_first else "second-closes-first"
    first = second = None
    try:
        first = Program(folder, artifacts, f"{label}-a")
        started(first)
        bookmark_typed(first, "alpha")
        delete_chosen(first, server, "/first.html")
        # The second copy reads the file while the first still runs: the entry is still there.
        second = Program(folder, artifacts, f"{label}-b")
        started(second)
        expect(second.bookmark_entries() == [deleted, "keep-me"],
               "the second copy's list as in the file", second.bookmark_entries())
        bookmark_typed(second, "beta")
        for program in ([first, second] if first_closes_first else [second, first]):
            close_window(program)
        wanted = (["beta", "keep-me", "alpha"] if first_closes_first
                  else ["alpha", "keep-me", "beta"])
        file_holds(folder, wanted)
        expect(not os.path.exists(os.path.join(folder, "data", "Quillmoor", "MyApp.dat")),
               "nothing saved in the data folder of a portable copy", "a file there")
    finally:
        for program in (first, second):
            if program is not None:
                program.stop()
        shutil.rmtree(folder, ignore_errors=True)


def emptied_then_unchanged(binary, artifacts, server):
    """The only entry deleted, then closed: the file is empty but for its mark, and the next
    start shows an empty list. That start, closed without a change, leaves the file alone."""
    folder = portable_copy(binary, [server.url("/first.html")])
    path = os.path.join(folder, "MyApp.dat")
    program = None
    try:
        program = Program(folder, artifacts, "emptied")
        started(program)
        delete_chosen(program, server, "/first.html")
        close_window(program)
        file_holds(folder, [])
        program.stop()

        os.utime(path, (946684800, 946684800))  # long past: any rewrite would show
        before = os.stat(path).st_mtime_ns
        program = Program(folder, artifacts, "unchanged")
        started(program)
        list_is_back(program, [])
        close_window(program)
        expect(os.stat(path).st_mtime_ns == before, "the file's time unchanged after a start "
               "without changes", os.stat(path).st_mtime_ns)
        file_holds(folder, [])
    finally:
        if program is not None:
            program.stop()
        shutil.rmtree(folder, ignore_errors=True)


def list_is_back(program, entries):
    wait_for(lambda: (program.bookmark_entries() == entries, program.bookmark_entries()),
             f"the drop-down list {entries}", timeout=10)


def notice_shown(program):
    program.notice_box()
    program.click("push button", "B")
    wait_for(lambda: (program.notice_texts() == NOTICE_TEXTS, program.notice_texts()),
             f"the notice texts {NOTICE_TEXTS}", timeout=10)


def selected_text(node):
    """The text selected in an editable text, by its first selection; "" when none."""
    if Atspi.Text.get_n_selections(node) == 0:
        return ""
    selection = Atspi.Text.get_selection(node, 0)
    return Atspi.Text.get_text(node, selection.start_offset, selection.end_offset)


def address_edit(program):
    edit = find(program.address_box(), "text")
    expect(edit is not None, "an editable text in the address box", tree_text(program.address_box()))
    return edit


def wait_for_page(program, path, what):
    title, colour = PAGES[path]
    wait_for(lambda: (program.caption() == title, repr(program.caption())),
             f"the caption {title!r} {what}", timeout=20)
    wait_for(lambda: (program.page_colour() == colour, f"page area colour {program.page_colour()}"),
             f"the page {path} (colour {colour}) in the page area {what}", timeout=30, interval=0.3)


def settled(server, paths, quiet=1.0, timeout=15):
    """Waits until no request for paths came for `quiet` seconds: the view reports a page's
    title more than once, and each report fetches the page again."""
    deadline = time.monotonic() + timeout
    counts, since = None, time.monotonic()
    while time.monotonic() < deadline:
        now = [server.count(p) for p in paths]
        if now != counts:
            counts, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return
        time.sleep(0.1)
    raise StepFailed(f"expected the requests for {paths} to stop within {timeout} s; they go on")


def nothing_happens(program, server, paths, what):
    """For a while: no request for any of paths, no error box, the same caption and text."""
    counts = [server.count(p) for p in paths]
    caption, text = program.caption(), program.address_text()
    time.sleep(1.5)
    expect([server.count(p) for p in paths] == counts, f"no request for {paths} {what}",
           [server.count(p) - c for p, c in zip(paths, counts)])
    expect(program.alert() is None, f"no error box {what}", tree_text(program.alert() or program.app()))
    expect(program.caption() == caption, f"the caption still {caption!r}", repr(program.caption()))
    expect(program.address_text() == text, f"the address box still {text!r}",
           repr(program.address_text()))


def bookmark_completes(program, server):
    """Typing the start of the bookmarked /first.html, up to "/first", with real keys."""
    bookmark, typed = server.url("/first.html"), server.url("/first")
    fetched_before = server.count("/first.html")
    click_at(*centre(address_edit(program)))
    key("ctrl+a")
    type_text(typed)
    wait_for(lambda: (program.address_text() == bookmark, repr(program.address_text())),
             f"the address box completed to {bookmark!r}", timeout=10)
    wait_for(lambda: (selected_text(address_edit(program)) == ".html",
                      repr(selected_text(address_edit(program)))),
             "the completed rest '.html' selected", timeout=10)
    wait_for_page(program, "/first.html", "after the completion ran Go")
    expect(server.count("/first.html") > fetched_before, "requests for /first.html", "none")
    settled(server, ["/first.html"])
    program.screenshot("completed")


def backspace_does_not_complete(program, server):
    typed = server.url("/first")
    key("BackSpace")
    wait_for(lambda: (program.address_text() == typed, repr(program.address_text())),
             f"Backspace to leave {typed!r}", timeout=10)
    nothing_happens(program, server, ["/first", "/first.html"], "after Backspace")


def enter_runs_go_on_prefix(program, server):
    typed = server.url("/first")
    fetched_before = server.count("/first")
    key("Return")
    wait_for_page(program, "/first", "after Enter")
    expect(server.count("/first") >= fetched_before + 2, "the lookup and the view ask for /first",
           server.count("/first") - fetched_before)
    expect(program.address_text() == typed, f"the address box at {typed!r}",
           repr(program.address_text()))
    settled(server, ["/first"])


def enter_does_nothing(program, server):
    # The caret not at the end of the text.
    key("Home")
    key("Return")
    nothing_happens(program, server, ["/first", "/first.html"], "after Enter with the caret first")
    # A text that starts no bookmark.
    key("End")
    type_text("x")
    wait_for(lambda: (program.address_text() == server.url("/firstx"), repr(program.address_text())),
             "the typed 'x' after the text", timeout=10)
    key("Return")
    nothing_happens(program, server, ["/first", "/firstx", "/first.html"],
                    "after Enter on a text that starts no bookmark")


def main_windows(program):
    """The program's ordinary top-level windows on screen: the main window and page windows."""
    return [w for w in visible_windows(program.pid, ".*")
            if "_NET_WM_WINDOW_TYPE_NORMAL" in window_atoms(w, "_NET_WM_WINDOW_TYPE")
            and not window_has(w, "WM_TRANSIENT_FOR")]


def empty_title(program, server):
    """A page whose title is empty: the window has no name, for the window manager and AT-SPI."""
    main = program.window
    form = program.form()
    url = server.url("/untitled.html")
    program.type_into_address_box(url)
    program.click("push button", "S")
    wait_for(lambda: (program.page_colour() == PAGES["/untitled.html"][1],
                      f"page area colour {program.page_colour()}"),
             "the untitled page in the page area", timeout=30, interval=0.3)

    def nameless():
        names = {"_NET_WM_NAME": window_name(main), "WM_NAME": window_name(main, "WM_NAME"),
                 "AT-SPI": fresh(form).get_name()}
        return all(name == "" for name in names.values()), names
    wait_for(nameless, "an empty _NET_WM_NAME, WM_NAME and accessible name", timeout=10)
    # And it stays so while the view reports the page's titles.
    time.sleep(1)
    ok, names = nameless()
    expect(ok, "the window still without a name", names)


def popups_need_a_click(program, server):
    """With OpenNewWindow ticked, a page's fifty window.open calls on load open nothing; a click
    on the page, whose handler makes the same calls, opens one window."""
    main = program.window
    program.click("check box", "OpenNewWindow")
    box = program.control("check box", "OpenNewWindow")
    wait_for(lambda: (has_state(box, Atspi.StateType.CHECKED), "not ticked"),
             "'OpenNewWindow' ticked", timeout=10)
    open_page(program, server, "/popups.html")
    time.sleep(2)
    expect(main_windows(program) == [main], "only the main window after the page loaded",
           [window_name(w) for w in main_windows(program)])
    expect(server.count("/opened.html") == 0, "no request for the windows' page",
           server.count("/opened.html"))
    x, y, w, h = client_geometry(main)
    click_at(x + w // 2, y + 51 + (h - 51 - 24) // 2)
    wait_for(lambda: (len(main_windows(program)) == 2, len(main_windows(program))),
             "one page window beside the main window", timeout=20)
    time.sleep(2)
    windows = main_windows(program)
    expect(len(windows) == 2, "still just one page window", len(windows))
    page_window = [w for w in windows if w != main][0]
    wait_for(lambda: (window_name(page_window) == PAGES["/opened.html"][0], window_name(page_window)),
             "the page window showing /opened.html", timeout=20)
    expect(server.count("/opened.html") == 1, "one request for the windows' page",
           server.count("/opened.html"))
    program.main_window = main
    program.screenshot("page-window")


def close_with_page_window(program):
    """Alt+F4 on the main window while a page window is open ends the program at once, as
    without one; the bookmark file is written then (checked next)."""
    main = getattr(program, "main_window", None) or program.window
    started = time.monotonic()
    key("alt+F4", window=main)
    code = program.wait_exit(timeout=10)
    expect(code == 0, "exit status 0 after closing", code)
    print(f"     ended {time.monotonic() - started:.1f} s after Alt+F4", flush=True)


def stop_with_sigterm(program):
    program.process.send_signal(signal.SIGTERM)
    code = program.wait_exit()
    expect(code == 0, "exit status 0 after SIGTERM", code)


# ---- the run ------------------------------------------------------------------------------------

def main():
    binary, artifacts = sys.argv[1], sys.argv[2]
    docs_shot = os.path.join(artifacts, "main-window-with-notice.png")
    # The window manager may still be starting on a busy machine.
    wait_for(lambda: (window_has("root", "_NET_SUPPORTING_WM_CHECK"), "no window manager"),
             "a window manager on the display", timeout=30, interval=0.2)
    shutil.rmtree(artifacts, ignore_errors=True)
    os.makedirs(artifacts)
    folder = portable_copy(binary)
    server = PageServer()
    # The title fetch trusts the system's certificate folder (the hashed per-issuer files, as
    # update-ca-certificates leaves them, and the bundle); this run's private mounts put a
    # folder holding only the throwaway CA in its place (the machine's own is untouched).
    ca, cert, cert_key = make_test_ca(folder)
    certs = os.path.join(folder, "certs")
    os.makedirs(certs)
    shutil.copy2(ca, os.path.join(certs, "ca-certificates.crt"))
    subject_hash = subprocess.run(["openssl", "x509", "-hash", "-noout", "-in", ca],
                                  check=True, capture_output=True, text=True).stdout.strip()
    shutil.copy2(ca, os.path.join(certs, subject_hash + ".0"))
    run("mount", "--bind", certs, "/etc/ssl/certs")
    secure = PageServer(tls=(cert, cert_key))
    first, second = server.url("/first.html"), server.url("/second.html")
    passed, failed, skipped = [], [], []
    program = None

    def step(name, action, *args, live=True):
        if live and program.process.poll() is not None:
            skipped.append(name)  # the program this step drives has already ended
            print(f"skip {name}: the program ended (exit {program.process.returncode})", flush=True)
            return
        started = time.monotonic()
        try:
            action(*args)
        except StepFailed as error:
            failed.append(name)
            print(f"FAIL {name}: {error}", flush=True)
            if program is not None:
                try:
                    program.screenshot("failed")
                except Exception:
                    pass
            return
        passed.append(name)
        print(f"ok   {name} ({time.monotonic() - started:.1f} s)", flush=True)

    try:
        program = Program(folder, artifacts, "run1")
        step("start without network: the lookup error box comes first, Enter closes it",
             dismiss_lookup_error, program)
        step("the window: centred, 721 x 416, 'Quillmoor2022', above others", main_window_shown, program)
        step("typed local address + S: caption is the page title, page shown",
             open_page, program, server, "/first.html")
        step("B: notice slides in, rests with green stripe and texts, leaves",
             bookmark_with_notice, program, docs_shot)
        step("https address + S: the caption's fetch verifies the test CA's certificate",
             open_secure_page, program, secure, "/secure.html")
        step("second local address + S", open_page, program, server, "/second.html")
        step("a page retitling every 100 ms, lookups answered in 1.5 s: after 20 s on it, a "
             "typed address + S shows its title at once, at most two lookups follow",
             retitling_page_keeps_go_prompt, program, server)
        step("a retitling page whose title lookups are refused: one error box",
             failing_lookups_show_one_box, program, server)
        step("search words + S: the box shows the search address with encoded words", search, program)
        step("bookmark chosen from the drop-down list: Go runs on it",
             choose_bookmark, program, server, "/first.html")
        step("untick '最前面表示': the window manager drops 'above'", stay_on_top_off, program)
        step("slider to the left end: opacity 50/255", slider_to_left_end, program)
        step("an empty page title: no window name for the window manager nor AT-SPI",
             empty_title, program, server)
        step("OpenNewWindow: no window from a page's own window.open, one from a click",
             popups_need_a_click, program, server)
        step("close the main window with a page window open: the program ends at once",
             close_with_page_window, program)
        step("MyApp.dat holds the bookmark after closing", file_holds, folder, [first], live=False)
        program.stop()

        program = Program(folder, artifacts, "run2")
        step("second start: the lookup error box again", dismiss_lookup_error, program)
        step("second start: the window", main_window_shown, program)
        step("second start: the bookmark list is back", list_is_back, program, [first])
        step("typing the start of a bookmark completes it, selects the rest and runs Go",
             bookmark_completes, program, server)
        step("Backspace deletes the completed rest and completes nothing",
             backspace_does_not_complete, program, server)
        step("Enter at the end of a bookmark's start runs Go on the text as typed",
             enter_runs_go_on_prefix, program, server)
        step("Enter with the caret inside or on a text that starts no bookmark does nothing",
             enter_does_nothing, program, server)
        step("second start: another page", open_page, program, server, "/second.html")
        step("second start: B shows the notice", notice_shown, program)
        step("SIGTERM: the program ends", stop_with_sigterm, program)
        step("MyApp.dat after SIGTERM holds both bookmarks, newest first", file_holds, folder,
             [second, first], live=False)
        program.stop()
        program = None

        step("the only bookmark deleted: an empty file, an empty list at the next start, "
             "and a start without changes leaves the file alone", emptied_then_unchanged,
             binary, artifacts, server, live=False)
        step("two copies on one file, the first started closes first: both additions kept, "
             "the deletion stands", two_copies, binary, artifacts, server, True, live=False)
        step("two copies on one file, the second started closes first: both additions kept, "
             "the deletion stands", two_copies, binary, artifacts, server, False, live=False)
        floating_steps(lambda name, action, *args: step(name, action, *args, live=False),
                       binary, artifacts, server)
    finally:
        if program is not None:
            program.stop()
        server.stop()
        secure.stop()
        shutil.rmtree(folder, ignore_errors=True)

    print(f"{len(passed)} passed, {len(failed)} failed, {len(skipped)} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
