#!/usr/bin/env python3
"""Turns the benchmark results into one line per figure against its floor and target.

usage: report.py INPROCESS.json STARTUP.txt STARTUP-5.txt STARTUP-OFFLINE.txt IDLE.txt
       report.py --click-through INPROCESS.json   (idle with click-through on alone)
(exit 1 when a figure fails or is missing)
"""
import json
import os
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
        for counter in ("connections", "timers"):
            if counter in b:
                counters.setdefault(name, []).append(b[counter])
    return runs, counters


def load_runs(path):
    """Each program's runs: every "key value" pair of its lines, as lists of numbers."""
    programs = {}
    try:
        with open(path) as f:
            lines = f.readlines()
    except OSError:
        return programs
    for line in lines:
        parts = line.split()
        if len(parts) < 4 or parts[1] != "run":
            continue
        entry = programs.setdefault(parts[0], {})
        for key, value in zip(parts[3::2], parts[4::2]):
            if float(value) >= 0:
                entry.setdefault(key, []).append(float(value))
    return programs


def median(values):
    return statistics.median(values) if values else None


def click_through_idle(path):
    """Idle with click-through on, from the in-process run: the window's timers that fire over
    the measurement (target 0: the keys of the way back come as events), and the main thread's
    CPU time per minute, at most its own with click-through off plus the idle allowance of
    60 ms a minute. Returns (lines, failed)."""
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError):
        data = {"benchmarks": []}
    runs = [b for b in data["benchmarks"] if b.get("run_name", "").split("/")[0]
            == "BM_IdleClickThrough_Ours" and b.get("run_type") == "iteration"
            and not b.get("error_occurred")]
    if not runs:
        return ["idle with click-through on: missing FAIL"], True
    run = runs[0]
    per_minute = 60000 / run["measure_ms"]
    fired = round(run["timers"])
    cpu_on, cpu_off = run["cpu_ms_on"] * per_minute, run["cpu_ms_off"] * per_minute
    timers_ok, cpu_ok = fired == 0, cpu_on <= cpu_off + 60
    return [
        f"idle with click-through on, timers of the window firing over "
        f"{run['measure_ms'] / 1000:.0f} s: {fired} (target 0) {'ok' if timers_ok else 'FAIL'}",
        f"idle with click-through on, main thread CPU time per minute: {cpu_on:.0f} ms / "
        f"off {cpu_off:.0f} ms (target ≤ off + 60 ms) {'ok' if cpu_ok else 'FAIL'}",
        f"idle with click-through on, main thread wake-ups per minute: "
        f"{run['wakeups_on'] * per_minute:.0f} / off {run['wakeups_off'] * per_minute:.0f} "
        "(information)",
    ], not (timers_ok and cpu_ok)


def print_timelines(conditions):
    """The start-up moments each program wrote (BENCH_VERBOSE), median ms from the start, one
    table per condition, in the order of the moments; the screen's own two beside them."""
    for condition, programs in conditions:
        names = sorted(programs)
        moments = {}
        for who in names:
            for key, values in programs[who].items():
                if key.startswith("at_") or key in ("shown_ms", "paint_ms"):
                    moments.setdefault(key, {})[who] = median(values)
        if not any(key.startswith("at_") for key in moments):
            continue
        label = lambda key: {"shown_ms": "(screen) window mapped",
                             "paint_ms": "(screen) page colour"}.get(key, key[3:])
        order = sorted(moments, key=lambda key: min(moments[key].values()))
        print(f"# start-up timeline, {condition}: median ms from the start", file=sys.stderr)
        print("# " + f"{'moment':<28}" + "".join(f"{who:>18}" for who in names), file=sys.stderr)
        for key in order:
            cells = "".join(f"{moments[key][who]:>18.1f}" if moments[key].get(who) is not None
                            else f"{'-':>18}" for who in names)
            print(f"# {label(key):<28}{cells}", file=sys.stderr)


def start_up_figures(conditions, figure, info):
    """Window shown and page painted against the floor in each condition; against the floor
    with a persistent profile and the earlier build for information or their own target."""
    # Page painted within 1.05 × the floor's; window shown no later than the floor's, where a
    # page answers at once and where there is no network (the error box is the window then).
    painted_target = 1.05
    shown_target = {"page answered after 5 ms": 1.00, "no network": 1.00}
    for condition, programs in conditions:
        def at(who, key):
            return median(programs.get(who, {}).get(key))
        if condition in shown_target:
            figure(f"start-up, window shown, {condition}, vs the floor", at("ours", "shown_ms"),
                   at("floor", "shown_ms"), shown_target[condition], "ms")
        else:
            info(f"start-up, window shown, {condition}, vs the floor", at("ours", "shown_ms"),
                 at("floor", "shown_ms"), "ms", "floor")
        if "main" in programs:
            figure(f"start-up, window shown, {condition}, vs the earlier build",
                   at("ours", "shown_ms"), at("main", "shown_ms"), 1.00, "ms")
        if condition == "no network":
            continue
        figure(f"start-up, page painted, {condition}, vs the floor", at("ours", "paint_ms"),
               at("floor", "paint_ms"), painted_target, "ms")
        if "floor-persistent" in programs:
            info(f"start-up, page painted, {condition}, vs the floor with a persistent profile",
                 at("ours", "paint_ms"), at("floor-persistent", "paint_ms"), "ms",
                 "persistent floor")
            info(f"start-up, page painted, {condition}, persistent floor vs the floor",
                 at("floor-persistent", "paint_ms"), at("floor", "paint_ms"), "ms", "floor")


def main():
    try:
        runs, counters = load_inprocess(sys.argv[1])
    except OSError:
        runs, counters = {}, {}
    startup = load_runs(sys.argv[2])
    conditions = (("page answered after 200 ms", startup),
                  ("page answered after 5 ms", load_runs(sys.argv[3])),
                  ("no network", load_runs(sys.argv[4])))
    idle = load_runs(sys.argv[5])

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

    def info(name, ours, floor, unit, floor_name):
        if ours is None or floor is None or floor <= 0:
            lines.append(f"{name}: missing (information)")
            return
        lines.append(f"{name}: {ours:.{3 if ours < 10 else 1}f} {unit} / {floor_name} "
                     f"{floor:.{3 if floor < 10 else 1}f} {unit} = {ours / floor:.2f} "
                     "(information, no target)")

    ours, floor = startup.get("ours", {}), startup.get("floor", {})
    start_up_figures(conditions, figure, info)
    figure("memory, process tree PSS, page loaded and idle",
           median(ours.get("pss_kib")) and median(ours.get("pss_kib")) / 1024,
           median(floor.get("pss_kib")) and median(floor.get("pss_kib")) / 1024, 1.10, "MiB")

    # Idle: CPU time per minute at most the floor's plus 0.1 % of one core (60 ms a minute).
    idle_ours, idle_floor = idle.get("ours", {}), idle.get("floor", {})
    cost_ms = float(sys.argv[6]) if len(sys.argv) > 6 else None
    per_minute = lambda values: median(values) and median(values) * 60000 / cost_ms
    cpu_ours, cpu_floor = per_minute(idle_ours.get("cpu_ms")), per_minute(idle_floor.get("cpu_ms"))
    if cpu_ours is None or cpu_floor is None:
        # Say why: no run at all, or runs whose page never painted (the bench says which).
        why = "; ".join(f"{who}: {len(entry.get('cpu_ms', []))} of "
                        f"{len(entry.get('shown_ms', [])) or 'no'} runs measured"
                        for who, entry in (("ours", idle_ours), ("floor", idle_floor)))
        lines.append(f"idle cost, CPU time per minute: missing ({why or 'no runs'}) FAIL")
        failed = True
    else:
        ok = cpu_ours <= cpu_floor + 60
        failed |= not ok
        lines.append(f"idle cost, CPU time per minute, page shown, box focused: {cpu_ours:.0f} ms "
                     f"/ floor {cpu_floor:.0f} ms (target ≤ floor + 60 ms) "
                     f"{'ok' if ok else 'FAIL'}")
    ended = sum(idle_ours.get("ended_threads", []) + idle_floor.get("ended_threads", []))
    if ended:
        lines.append(f"idle cost: {ended:.0f} threads ended while measured, each counted up to "
                     "its last second (information)")
    for key, what in (("wakeups", "all threads"), ("main_wakeups", "main thread")):
        mine, theirs = per_minute(idle_ours.get(key)), per_minute(idle_floor.get(key))
        if mine is not None and theirs is not None:
            lines.append(f"idle wake-ups per minute, {what}: {mine:.0f} / floor {theirs:.0f} "
                         "(information)")
    idle_timers = counters.get("BM_IdleTimers_Ours")
    if not idle_timers:
        lines.append("idle, timers of the window firing: missing FAIL")
        failed = True
    else:
        fired = round(max(idle_timers))
        failed |= fired > 0
        lines.append(f"idle, timers of the window firing over 5 s: {fired} (target 0) "
                     f"{'ok' if fired == 0 else 'FAIL'}")

    figure("Go to caption, page answered after 20 ms, vs libcurl plus one event-loop round",
           timed("BM_GoToCaption_Ours", "real"), timed("BM_GoToCaption_Floor", "real"), 1.05,
           "ms")
    info("one title lookup of a 1 kB page, kept-alive loopback, vs a bare libcurl handle",
         timed("BM_FetchTitle_Ours", "real") and timed("BM_FetchTitle_Ours", "real") * 1e3,
         timed("BM_FetchTitle_Floor", "real") and timed("BM_FetchTitle_Floor", "real") * 1e3,
         "µs", "libcurl")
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

    more, more_failed = click_through_idle(sys.argv[1])
    lines += more
    failed |= more_failed

    for condition, programs in conditions:
        for who, entry in sorted(programs.items()):
            print(f"# {condition}, {who}: shown {sorted(round(p) for p in entry.get('shown_ms', []))}"
                  f" ms, painted {sorted(round(p) for p in entry.get('paint_ms', []))} ms",
                  file=sys.stderr)
    if os.environ.get("BENCH_VERBOSE"):
        print_timelines(conditions)
    print("\n".join(lines))
    return 1 if failed else 0


if __name__ == "__main__":
    if sys.argv[1:2] == ["--click-through"]:
        lines, failed = click_through_idle(sys.argv[2])
        print("\n".join(lines))
        sys.exit(1 if failed else 0)
    sys.exit(main())
