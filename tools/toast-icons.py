#!/usr/bin/env python3
"""Draws the toast's three 30x30 icons and writes them as Base64 text into ui/ToastIcons.cpp.

Each icon is a disc with anti-aliased edges on a transparent ground: success a green disc with
a check mark cut out of it, information a blue disc with a white "i", error a red disc with a
white diagonal cross. The PNG files are written chunk by chunk (IHDR, bKGD white, IDAT, IEND),
RGBA 8 bits per channel, not interlaced.

Usage: tools/toast-icons.py [--png DIR]   (run from the repository root; --png also saves the files)
"""
import base64
import math
import os
import struct
import sys
import zlib

SIZE = 30
SAMPLES = 8  # per axis: 64 samples per pixel give the edges their anti-aliasing
CENTRE = SIZE / 2.0


def circle(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def segment_distance(x, y, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def stroke(points, width):
    """Inside a polyline drawn with round joins and ends of the given width."""
    pairs = list(zip(points, points[1:]))
    return lambda x, y: any(segment_distance(x, y, a, b) <= width / 2 for a, b in pairs)


def rect(left, top, right, bottom, radius=0.0):
    def inside(x, y):
        cx = min(max(x, left + radius), right - radius)
        cy = min(max(y, top + radius), bottom - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def draw(disc_rgb, radius, sign, cut_out):
    """Rows of RGBA bytes. The sign is either cut out of the disc or painted white on it."""
    body = circle(CENTRE, CENTRE, radius)
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            # Sample the disc and the sign together so that their edges blend correctly.
            disc_hits = sign_hits = 0
            for i in range(SAMPLES):
                for j in range(SAMPLES):
                    x, y = px + (i + 0.5) / SAMPLES, py + (j + 0.5) / SAMPLES
                    if body(x, y):
                        if sign(x, y):
                            sign_hits += 1
                        else:
                            disc_hits += 1
            n = SAMPLES * SAMPLES
            if cut_out:
                alpha = disc_hits / n
                rgb = disc_rgb
            else:
                alpha = (disc_hits + sign_hits) / n
                white = sign_hits / (disc_hits + sign_hits) if alpha else 0.0
                rgb = tuple(round(c + (255 - c) * white) for c in disc_rgb)
            a = round(alpha * 255)
            row += bytes(rgb + (a,)) if a else bytes(4)
        rows.append(bytes(row))
    return rows


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png(rows):
    ihdr = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # RGBA, 8 bit, not interlaced
    bkgd = struct.pack(">HHH", 255, 255, 255)  # white background, one 16-bit sample per channel
    raw = b"".join(b"\x00" + r for r in rows)  # filter type None on every row
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"bKGD", bkgd)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


ICONS = [
    # name, disc colour, radius, sign, cut out of the disc
    ("Success", (58, 210, 69), 12.0,
     stroke([(8.6, 15.2), (13.0, 19.6), (21.4, 11.0)], 3.8), True),
    ("Info", (33, 150, 243), 13.0,
     union(circle(15.0, 9.0, 1.9), rect(13.4, 12.4, 16.6, 22.4, 0.6)), False),
    ("Error", (244, 67, 54), 13.0,
     union(stroke([(10.2, 10.2), (19.8, 19.8)], 3.0), stroke([(19.8, 10.2), (10.2, 19.8)], 3.0)),
     False),
]


def spaced(text, piece=140, tail=8):
    """The stored form: single blanks between pieces and a run of blanks at the end."""
    return " ".join(text[i:i + piece] for i in range(0, len(text), piece)) + " " * tail


def main():
    png_dir = None
    if len(sys.argv) == 3 and sys.argv[1] == "--png":
        png_dir = sys.argv[2]
        os.makedirs(png_dir, exist_ok=True)
    out = [
        "// The toast's icons: 30 x 30 RGBA PNG files as Base64 text, with the blanks between",
        "// pieces that the decoder skips. Written by tools/toast-icons.py; edit that, not this.",
        '#include "ui/ToastIcons.h"',
        "",
    ]
    for name, rgb, radius, sign, cut in ICONS:
        data = png(draw(rgb, radius, sign, cut))
        if png_dir:
            with open(os.path.join(png_dir, name.lower() + ".png"), "wb") as f:
                f.write(data)
        text = spaced(base64.b64encode(data).decode("ascii"))
        out.append(f"// {len(data)} bytes of PNG.")
        # Laid out the way clang-format lays it out, so the file passes the format check.
        out.append(f"const char ToastIcons::{name}[]")
        lines = [text[i:i + 90] for i in range(0, len(text), 90)]
        quoted = [f'"{line}"' for line in lines]
        quoted[-1] += ";"
        out.append("    = " + quoted[0])
        out += ["      " + q for q in quoted[1:]]
        out.append("")
    with open("ui/ToastIcons.cpp", "w") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
