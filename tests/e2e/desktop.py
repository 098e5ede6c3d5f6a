# Reading and driving a running program from outside, as a person or a screen reader would:
# X tools (xdotool, xprop, xwininfo, import) for windows, keys and pixels, AT-SPI for texts.
import os
import struct
import subprocess
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


class StepFailed(Exception):
    """A step did not see what it expected; the message says both."""


def expect(condition, expected, seen):
    if not condition:
        raise StepFailed(f"expected {expected}; saw {seen}")


def wait_for(probe, expected, timeout=15.0, interval=0.05):
    """Polls probe() until it returns (True, value); fails naming the last value seen."""
    deadline = time.monotonic() + timeout
    seen = None
    while True:
        try:
            ok, seen = probe()
        except Exception as error:  # a window or object may vanish while we look
            ok, seen = False, f"error while looking: {error!r}"
        if ok:
            return seen
        if time.monotonic() > deadline:
            raise StepFailed(f"expected {expected} within {timeout:.0f} s; saw {seen}")
        time.sleep(interval)


def run(*args, check=True):
    result = subprocess.run(args, capture_output=True, text=True)
    if check and result.returncode != 0:
        raise StepFailed(f"expected `{' '.join(args)}` to succeed; saw exit {result.returncode}: "
                         f"{result.stderr.strip()}")
    return result.stdout


# ---- X windows -------------------------------------------------------------------------------

def visible_windows(pid, name_regex):
    out = run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
              "--name", name_regex, check=False)
    return [int(w) for w in out.split()]


def window_name(window, prop="_NET_WM_NAME"):
    out = run("xprop", "-id", str(window), "-notype", prop)
    # _NET_WM_NAME = "text"; an empty name may come without the quotes
    value = out.split("=", 1)[1].strip()
    return _unquote(value) if value else ""


def _unquote(value):
    # xprop quotes the UTF-8 text and escapes only '"' and '\\' in a UTF-8 locale.
    assert value.startswith('"') and value.endswith('"'), value
    body = value[1:-1]
    out, i = [], 0
    while i < len(body):
        if body[i] == "\\" and i + 1 < len(body):
            out.append(body[i + 1])
            i += 2
        else:
            out.append(body[i])
            i += 1
    return "".join(out)


def window_atoms(window, prop):
    out = run("xprop", "-id", str(window), "-notype", prop)
    if "=" not in out:
        return []
    return [a.strip() for a in out.split("=", 1)[1].split(",") if a.strip()]


def window_has(window, prop):
    target = ["-root"] if window == "root" else ["-id", str(window)]
    out = run("xprop", *target, "-notype", prop)
    return "not found" not in out and "no such atom" not in out


def window_cardinal(window, prop):
    out = run("xprop", "-id", str(window), "-notype", prop)
    if "=" not in out:
        return None
    return [int(v.strip(), 0) for v in out.split("=", 1)[1].split(",")]


def input_rectangles(window):
    """The rectangles of the window that take pointer input (the X Shape extension's input
    shape), as (x, y, width, height) within the window."""
    import ctypes

    class Rectangle(ctypes.Structure):
        _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                    ("width", ctypes.c_ushort), ("height", ctypes.c_ushort)]

    x11 = ctypes.CDLL("libX11.so.6")
    xext = ctypes.CDLL("libXext.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xext.XShapeGetRectangles.restype = ctypes.POINTER(Rectangle)
    xext.XShapeGetRectangles.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                         ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    display = x11.XOpenDisplay(None)
    expect(display, "a connection to the X server", "none")
    try:
        shape_input = 2
        count, ordering = ctypes.c_int(0), ctypes.c_int(0)
        rects = xext.XShapeGetRectangles(display, window, shape_input, ctypes.byref(count),
                                         ctypes.byref(ordering))
        found = [(rects[i].x, rects[i].y, rects[i].width, rects[i].height)
                 for i in range(count.value)]
        if rects:
            x11.XFree(rects)
        return found
    finally:
        x11.XCloseDisplay(display)


def client_geometry(window):
    """(x, y, width, height) of the client area on the screen."""
    fields = {}
    for line in run("xwininfo", "-id", str(window)).splitlines():
        if ":" in line:
            key, value = line.split(":", 1)
            fields[key.strip()] = value.strip()
    return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
            int(fields["Width"]), int(fields["Height"]))


def screen_size():
    out = run("xwininfo", "-root")
    w = h = None
    for line in out.splitlines():
        line = line.strip()
        if line.startswith("Width:"):
            w = int(line.split(":")[1])
        if line.startswith("Height:"):
            h = int(line.split(":")[1])
    return w, h


def key(*keys, window=None):
    args = ["xdotool"]
    if window is not None:
        args += ["windowactivate", "--sync", str(window)]
    args += ["key", "--clearmodifiers", *keys]
    run(*args)


def type_text(text):
    run("xdotool", "type", "--delay", "30", text)


def click_at(x, y):
    run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")


# ---- screenshots -----------------------------------------------------------------------------

class Screenshot:
    """The whole screen as pixels (xwd: much quicker than import), saved as PNG for a person."""

    def __init__(self, path=None, window=None):
        """The root window, or only the given window (coordinates then relative to it)."""
        self.path = path
        target = ["-id", str(window)] if window else ["-root"]
        raw = subprocess.run(["xwd", *target, "-silent"], capture_output=True, check=True).stdout
        (header_size, _version, _format, depth, width, height, _xoffset, byte_order, _unit,
         _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask,
         blue_mask, _bits_rgb, _map_entries, ncolors) = struct.unpack(">20I", raw[:80])
        expect(depth == 24 and bits_per_pixel in (24, 32), "a 24-bit screen",
               f"depth {depth}, {bits_per_pixel} bits per pixel")
        self._bytes = bits_per_pixel // 8
        self.width, self.height = width, height
        self._order = "little" if byte_order == 0 else "big"
        self._stride = bytes_per_line
        self._masks = (red_mask, green_mask, blue_mask)
        self._data = raw[header_size + 12 * ncolors:]
        if path:
            with open(path + ".xwd", "wb") as f:
                f.write(raw)
            run("convert", f"xwd:{path}.xwd", path)
            os.remove(path + ".xwd")

    def pixel(self, x, y):
        i = y * self._stride + x * self._bytes
        value = int.from_bytes(self._data[i:i + self._bytes], self._order)
        return tuple((value & m) >> ((m & -m).bit_length() - 1) for m in self._masks)

    def crop(self, path, x, y, w, h):
        run("convert", self.path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", path)


# ---- AT-SPI ----------------------------------------------------------------------------------

def application(pid):
    desktop = Atspi.get_desktop(0)
    for attempt in range(2):
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid:
                return app
        # The desktop's list of applications is cached and can miss one that registered
        # after programs of earlier runs left: ask the registry afresh once.
        desktop.clear_cache()
    return None


# Web content has its own large tree; the program's controls never live inside it.
WEB_CONTENT_ROLES = {"document web", "document frame", "html container", "internal frame"}


def walk(node):
    yield node
    if node.get_role_name() in WEB_CONTENT_ROLES:
        return
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


# Role names as Debian 12's AT-SPI spells them; later releases call a push button "button".
OLD_ROLE_NAMES = {"button": "push button"}


def role_name(node):
    name = node.get_role_name()
    return OLD_ROLE_NAMES.get(name, name)


def find_all(root, role=None, name=None):
    found = []
    for node in walk(root):
        try:
            if role is not None and role_name(node) != role:
                continue
            if name is not None and node.get_name() != name:
                continue
        except Exception:
            continue
        found.append(node)
    return found


def notice_panel(root):
    """The one 185 x 50 notice panel under root: a frame on Qt 6.4, a panel from Qt 6.8 on."""
    boxes = [n for role in ("frame", "panel") for n in find_all(root, role)
             if extents(n)[2:] == (185, 50)]
    expect(len(boxes) == 1, "one 185 x 50 notice panel", len(boxes))
    return boxes[0]


def find(root, role=None, name=None):
    nodes = find_all(root, role, name)
    return nodes[0] if nodes else None


def fresh(root):
    root.clear_cache()
    return root


def whole_text(text):
    """The whole text of a node's Text interface. Called through Atspi.Text: since AT-SPI 2.5x
    the interface is the node itself, whose own get_text() (no arguments) hides the Text one."""
    return Atspi.Text.get_text(text, 0, Atspi.Text.get_character_count(text))


def text_of(node):
    text = node.get_text_iface() if hasattr(node, "get_text_iface") else None
    if text is None:
        return node.get_name()
    return whole_text(text)


def extents(node):
    e = node.get_extents(Atspi.CoordType.SCREEN)
    return e.x, e.y, e.width, e.height


def centre(node):
    x, y, w, h = extents(node)
    return x + w // 2, y + h // 2


def has_state(node, state):
    return node.get_state_set().contains(state)


def tree_text(root, limit=200):
    """A short listing of the tree, for failure messages."""
    lines = []
    for node in walk(root):
        if len(lines) >= limit:
            break
        try:
            lines.append(f"{node.get_role_name()} {node.get_name()!r}")
        except Exception:
            pass
    return "; ".join(lines)
