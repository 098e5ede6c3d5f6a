#!/usr/bin/env python3
"""Turns the benchmark results into one line per figure against its floor and target.

usage: report.py INPROCESS.json STARTUP.txt   (exit 1 when a figure fails or is missing)
"""
import json
import statistics
import sys


def load_inprocess(path):
    """Median of each benchmark's repetitions, in ms, by the time kind the figure uses."""
    with open(path) as f:
        data = json.load(f)
    runs = {}
    counters = {}
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        name = b["run_name"].split("/")[0]
        unit = scale[b.get("time_unit", "ns")]
        runs.setdefault(name, []).append({"real": b["real_time"] * unit, "cpu": b["cpu_time"] * unit})
        if "connections" in b:
            counters.setdefault(name, []).append(b["connections"])
    return runs, counters


def median(values):
    return statistics.median(values) if values else None


def main():
    runs, counters = load_inprocess(sys.argv[1])
    startup = {}
    with open(sys.argv[2]) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 6 and parts[1] == "run":
                entry = startup.setdefault(parts[0], {"paint": [], "pss": []})
                if float(parts[4]) >= 0:
                    entry["paint"].append(float(parts[4]))
                    entry["pss"].append(int(parts[6]) / 1024)

    def timed(name, kind):
        return median([r[kind] for r in runs.get(name, [])])

    lines = []
    failed = False

    def figure(name, ours, floor, target, unit, floor_label=None):
        nonlocal failed
        if ours is None or floor is None or floor <= 0:
            lines.append(f"{name}: missing FAIL")
            failed = True
            return
        ratio = ours / floor
        ok = ratio <= target
        failed |= not ok
        shown_floor = floor_label or f"{floor:.{3 if floor < 10 else 1}f} {unit}"
        lines.append(f"{name}: {ours:.{3 if ours < 10 else 1}f} {unit} / {shown_floor} = "
                     f"{ratio:.2f} (target ≤ {target:g}) {'ok' if ok else 'FAIL'}")

    ours, floor = startup.get("ours", {}), startup.get("floor", {})
    figure("start-up to first local page painted", median(ours.get("paint")),
           median(floor.get("paint")), 1.00, "ms")
    figure("memory, process tree PSS, page loaded and idle", median(ours.get("pss")),
           median(floor.get("pss")), 1.10, "MiB")
    figure("one title lookup of a 1 kB page, kept-alive loopback",
           timed("BM_FetchTitle_Ours", "real") and timed("BM_FetchTitle_Ours", "real") * 1e3,
           timed("BM_FetchTitle_Floor", "real") and timed("BM_FetchTitle_Floor", "real") * 1e3,
           1.5, "µs")
    figure("longest frame gap of an animating page, title lookup waiting 2 s vs none",
           timed("BM_FrameGap_Lookup", "real"), timed("BM_FrameGap_Idle", "real"), 3, "ms")
    connections = counters.get("BM_FetchTitle_ConnectionsPer100", [])
    if connections and max(connections) == 1:
        lines.append("100 title lookups, TCP connections: 1 / 1 = 1.00 (target ≤ 1) ok")
    else:
        failed = True
        lines.append(f"100 title lookups, TCP connections: {connections} (target 1) FAIL")
    figure("decoding a 16 MiB body, UTF-8", timed("BM_DecodeUtf8_Ours", "cpu"),
           timed("BM_DecodeUtf8_Floor", "cpu"), 1.2, "ms")
    figure("decoding a 16 MiB body, ISO-8859-1", timed("BM_DecodeLatin1_Ours", "cpu"),
           timed("BM_DecodeLatin1_Floor", "cpu"), 1.2, "ms")
    figure("title search, 16 Mi characters, title at the end", timed("BM_TitleSearch_Ours", "cpu"),
           timed("BM_TitleSearch_Floor", "cpu"), 2, "ms")
    figure("title search, adversarial 16 Mi character line vs the ordinary case",
           timed("BM_TitleSearchAdversarial_Ours", "cpu"), timed("BM_TitleSearch_Ours", "cpu"), 2,
           "ms")
    figure("one undisturbed notice, Toast to hidden", timed("BM_Notice_Ours", "real"), 1680.0,
           1.10, "ms", "1680 ms nominal")
    figure("bookmark file, 100,000 entries, read through the list control",
           timed("BM_BookmarkRead_Ours", "real"), 100.0, 1.0, "ms", "100 ms budget")
    figure("bookmark file, 100,000 entries, write through the list control",
           timed("BM_BookmarkWrite_Ours", "real"), 100.0, 1.0, "ms", "100 ms budget")

    for who, entry in (("Quillmoor", ours), ("minimal view", floor)):
        if entry.get("paint"):
            print(f"# {who}: first paint {sorted(round(p) for p in entry['paint'])} ms, "
                  f"PSS {sorted(round(p) for p in entry['pss'])} MiB", file=sys.stderr)
    print("\n".join(lines))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
