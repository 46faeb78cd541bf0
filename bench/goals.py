#!/usr/bin/env python3
"""Runs every benchmark that has a speed goal and prints one table: figure, goal, measured
median, met or missed.

Usage: goals.py BUILD_DIR [REPETITIONS]

Each benchmark program runs once per group below with Google Benchmark's JSON output, kept in
BUILD_DIR/bench/goals/ (BUILD_DIR/bench/goals-frame-gap/ when PARVANE_TEST_DEVICE_FRAME_GAP=1
makes every test device keep the 3.5-character gap). A figure is the median over the repetitions
(the program's own median where it reports aggregates only); registers not read count in any
repetition. GOALS_GROUPS (names of groups, comma-separated) runs only those groups and shows only
their figures. Exit status 0 when every goal is met, 1 otherwise (also when a figure could not be
measured).
"""

import json
import os
import re
import statistics
import subprocess
import sys
import time

# Runs: (file stem, program, filter, repetitions; None takes the command line's count).
# The device benchmarks beside mbpoll take about half a minute a run and already average three
# exchanges of the whole recipe, so they run once. A figure of one failure is a difference of
# reads, each repetition one sample: the 200-register ones take about 15 s a repetition and run
# five times, the slow devices' (up to a minute) and libmodbus's three times.
RUNS = [
    ("engines", "parvane_bench",
     "^BM_(RecipeFile(Write|Read)2000|FillCollectionsAgainstPlainRead"
     "|ApplyParameterChange_(Many|No)Rules/1|ReCalculationValues/1)(/|$)", None),
    ("install", "parvane_bench", "^BM_InstallPackageBesideUnzip/", 3),
    ("device", "parvane_bench", "^BM_(ReadRecipe200|SendRecipe200)BesideMbpoll(/|$)", 1),
    ("failure", "parvane_bench", "^BM_(ReadRecipe200OneFailure|SilentDeviceTwoAttempts)(/|$)", 5),
    ("slow-failure", "parvane_bench", "^BM_(SlowDeviceOneDroppedRequest|SilentDeviceAfterASlowReply)(/|$)", 3),
    ("libmodbus", "parvane_bench", "^BM_LibmodbusServerOneDroppedRequest(/|$)", 3),
    ("live", "parvane_bench", "^BM_LongestStretchWithoutEvents/", 1),
    ("lookup-device", "parvane_bench", "^BM_(Read|Send)Recipe200ThroughSystemPortList(/|$)", 1),
    ("lookup", "parvane_bench", "^BM_(ComPortLookUpThroughSystemList|SystemPortListingByTheToolkit)(/|$)",
     None),
    ("windows", "parvane_window_bench",
     "^BM_(ExpertRefill|ExpertRefillAgainstTableWidget|ExpertEditEndToEnd|PreviewOpen|PreviewPageChange)(/|$)",
     None),
    ("log", "parvane_window_bench", "^BM_Diagnostics(PageOpen|LineWithPageOpen)(/|$)", 3),
]

UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


class Figures:
    """The runs of one or more JSON outputs, by benchmark name without its run options."""

    def __init__(self):
        self.runs = {}  # name -> list of iteration entries
        self.medians = {}  # name -> the program's own median entry
        self.errors = {}  # name -> error text

    def add(self, path):
        with open(path) as f:
            data = json.load(f)
        for b in data.get("benchmarks", []):
            name = self.base(b.get("run_name", b["name"]))
            if b.get("error_occurred"):
                self.errors[name] = b.get("error_message", "failed")
            elif b.get("run_type") == "aggregate":
                if b.get("aggregate_name") == "median":
                    self.medians[name] = b
            else:
                self.runs.setdefault(name, []).append(b)

    @staticmethod
    def base(name):
        # Drops what Google Benchmark appends for run options (iterations:5, repeats:9,
        # manual_time, min_time:...), which says nothing about what is measured.
        keep = [p for p in name.split("/")
                if not (p.startswith(("iterations:", "repeats:", "min_time:", "threads:"))
                        or p in ("manual_time", "real_time"))]
        return "/".join(keep)

    def check(self, name):
        if name in self.errors:
            raise LookupError(self.errors[name])
        if name not in self.medians and name not in self.runs:
            raise LookupError("did not run")

    def count(self, name):
        return len(self.runs.get(name, [])) or int(self.medians[name].get("repetitions", 1))

    def time_ms(self, name):
        self.check(name)
        if name in self.medians:
            b = self.medians[name]
            return b["real_time"] * UNIT_MS[b["time_unit"]]
        return statistics.median(b["real_time"] * UNIT_MS[b["time_unit"]] for b in self.runs[name])

    def counter(self, name, counter):
        self.check(name)
        if name in self.medians:
            return float(self.medians[name][counter])
        return statistics.median(float(b[counter]) for b in self.runs[name])

    def most(self, name, counter):
        # The largest over the repetitions (registers not read count in any of them).
        self.check(name)
        if name in self.runs:
            return max(float(b[counter]) for b in self.runs[name])
        return float(self.medians[name][counter])


def ms(v):
    return f"{v / 1000:.2f} s" if v >= 1000 else (f"{v:.1f} ms" if v >= 10 else f"{v:.3g} ms")


def time_below(limit_ms):
    def measure(f, name):
        v = f.time_ms(name)
        return ms(v), v < limit_ms
    return f"under {limit_ms:g} ms", measure


def ratio_counter(limit, what, own_counter, other_counter):
    def measure(f, name):
        r = f.counter(name, "ratio")
        own, other = f.counter(name, own_counter), f.counter(name, other_counter)
        return f"{r:.2f} ({ms(own)} / {ms(other)})", r <= limit
    return f"at most {limit:g} x {what}", measure


def counter_below(counter, limit_ms):
    def measure(f, name):
        v = f.counter(name, counter)
        return ms(v), v < limit_ms
    return f"under {limit_ms:g} ms", measure


def beside_mbpoll(what):
    # The benchmark's own goal: 1.3 times mbpoll's time plus the engine's documented waits.
    def measure(f, name):
        own, goal, other = (f.counter(name, c) for c in (what + "_ms", "goal_ms", "mbpoll_ms"))
        failed = f.counter(name, what + "_failed") + f.counter(name, "mbpoll_failed")
        text = f"{ms(own)} (goal {ms(goal)}, mbpoll {ms(other)})"
        if failed:
            text += f", {failed:g} registers failed"
        return text, own <= goal and not failed
    return "at most 1.3 x mbpoll + 10 ms a register", measure


def beside_floor(limit):
    # The transfer with COM1 found through the system's port list, against the floor of its
    # exchanges; the same transfer through a ports link, timed in the same run, is shown beside.
    def measure(f, name):
        r, link = f.counter(name, "ratio"), f.counter(name, "link_ratio")
        own, floor, by_link = (f.counter(name, c) for c in ("system_ms", "floor_ms", "link_ms"))
        failed = f.counter(name, "failed")
        text = f"{r:.3f} ({ms(own)} / {ms(floor)}); through a ports link {link:.3f} ({ms(by_link)})"
        if failed:
            text += f", {failed:g} registers failed"
        return text, r <= limit and not failed
    return f"at most {limit:g} x the floor", measure


def not_read_text(f, name):
    # Registers not read in any repetition, as text ("" when none).
    not_read = f.most(name, "not_read")
    return (f", {not_read:g} registers not read (most in one repetition)" if not_read else ""), not not_read


def added_by_failure(limit_ms, slow_loop_back_ms=0):
    # The time one failure added to its read and the read after it, against a clean read twice. A
    # device whose loop-back answers more slowly than its reads may add that slowest reply too.
    limit_ms += slow_loop_back_ms

    def measure(f, name):
        added = f.counter(name, "added_ms")
        clean, failed, after = (f.counter(name, c) for c in ("clean_ms", "failed_read_ms", "after_ms"))
        text = f"{ms(added)} (clean {ms(clean)}, with the failure {ms(failed)}, after {ms(after)})"
        extra, all_read = not_read_text(f, name)
        return text + extra, added <= limit_ms and all_read
    if slow_loop_back_ms:
        return f"at most {limit_ms / 1000:g} s added (6.32 s + its {slow_loop_back_ms / 1000:g} s loop-back)", measure
    return f"at most {limit_ms / 1000:g} s added", measure


def libmodbus_failure(limit_ms):
    # libmodbus's server: the time one dropped request added to its read and the next.
    def measure(f, name):
        added = f.counter(name, "added_ms")
        clean, failed, after = (f.counter(name, c) for c in ("clean_ms", "failed_read_ms", "after_ms"))
        refused = f.counter(name, "refused_frames")
        text = (f"{ms(added)} (clean {ms(clean)}, with the failure {ms(failed)}, next {ms(after)}; "
                f"{refused:g} frames refused by the server)")
        extra, all_read = not_read_text(f, name)
        return text + extra, added <= limit_ms and all_read
    return f"at most {limit_ms / 1000:g} s added", measure


def libmodbus_after_careful_time(limit_ms):
    # libmodbus's server: a read begun after the careful time, against the clean read.
    def measure(f, name):
        added, clean, later = (f.counter(name, c) for c in ("later_added_ms", "clean_ms", "later_ms"))
        extra, all_read = not_read_text(f, name)
        return f"{ms(added)} (clean {ms(clean)}, this read {ms(later)})" + extra, added <= limit_ms and all_read
    return f"at most {limit_ms:g} ms added", measure


def added_within_careful_time():
    # The time one failure added, against the careful time (6.32 s) and the device's own time (its
    # slowest reply).
    def measure(f, name):
        added, answer = f.counter(name, "added_ms"), f.counter(name, "slowest_ms")
        clean, failed = f.counter(name, "clean_ms"), f.counter(name, "failed_read_ms")
        text = f"{ms(added)} (clean {ms(clean)}, with the failure {ms(failed)}; limit {ms(6320 + answer)})"
        extra, all_read = not_read_text(f, name)
        return text + extra, added <= 6320 + answer and all_read
    return "at most 6.32 s + the device's time", measure


def time_within_careful_time():
    def measure(f, name):
        v, answer = f.time_ms(name), f.counter(name, "answer_ms")
        return f"{ms(v)} (limit {ms(6320 + answer)})", v <= 6320 + answer
    return "at most 6.32 s + the device's time", measure


def gap_at_most(limit_ms):
    # The longest stretch without window events during a transfer, with the transfer's time.
    def measure(f, name):
        gap, took = f.counter(name, "largest_gap_ms"), f.counter(name, "transfer_ms")
        return f"{ms(gap)} (transfer {ms(took)})", gap <= limit_ms
    return f"at most {limit_ms / 1000:g} s", measure


def time_near(target_ms, within_ms):
    def measure(f, name):
        v = f.time_ms(name)
        return ms(v), abs(v - target_ms) <= within_ms
    return f"within {within_ms:g} ms of {ms(target_ms)}", measure


# (figure, benchmark, (goal text, measure)).
GOALS = [
    ("Recipe file of 2,000 parameters, write", "BM_RecipeFileWrite2000", time_below(20)),
    ("Recipe file of 2,000 parameters, read (parse, checks, apply)", "BM_RecipeFileRead2000",
     time_below(20)),
    ("FillCollections of the large driver, with the release of the previous one, in turn with a "
     "plain read",
     "BM_FillCollectionsAgainstPlainRead",
     ratio_counter(2.0, "a plain SQLite read", "load_ms", "plain_ms")),
    ("ApplyParameterChange, 50 knock-on rules (large driver)", "BM_ApplyParameterChange_ManyRules/1",
     time_below(1)),
    ("ApplyParameterChange, no knock-on rule (large driver)", "BM_ApplyParameterChange_NoRules/1",
     time_below(1)),
    ("ReCalculationValues (large driver)", "BM_ReCalculationValues/1", time_below(1)),
    ("Expert grid refill, 2,000 parameters, painted", "BM_ExpertRefill", time_below(16)),
    ("Expert grid refill / plain QTableWidget fill", "BM_ExpertRefillAgainstTableWidget",
     ratio_counter(0.25, "the plain fill", "refill_ms", "table_ms")),
    ("Expert view, one edit end to end", "BM_ExpertEditEndToEnd", time_below(16)),
    ("Print preview of a 10,000-line log, open", "BM_PreviewOpen", time_below(500)),
    ("Print preview of a 10,000-line log, page change", "BM_PreviewPageChange", time_below(50)),
    ("Driver package install, into a fresh folder", "BM_InstallPackageBesideUnzip/0",
     ratio_counter(1.5, "unzip -q -o", "install_ms", "unzip_ms")),
    ("Driver package install, over the installed driver", "BM_InstallPackageBesideUnzip/1",
     ratio_counter(1.5, "unzip -q -o", "install_ms", "unzip_ms")),
    ("Read a 200-register recipe at 19200 baud", "BM_ReadRecipe200BesideMbpoll", beside_mbpoll("read")),
    ("Send a 200-register recipe at 19200 baud", "BM_SendRecipe200BesideMbpoll", beside_mbpoll("send")),
    ("Read of 200 registers at 19200 baud with one request ignored, and the read after it",
     "BM_ReadRecipe200OneFailure/0/0", added_by_failure(6300)),
    ("Read of 200 registers at 19200 baud with one answer 3 s late, and the read after it",
     "BM_ReadRecipe200OneFailure/1/0", added_by_failure(6300)),
    ("The same, one request ignored, a device answering the loop-back with exception 1",
     "BM_ReadRecipe200OneFailure/0/1", added_by_failure(6300)),
    ("The same, one request ignored, a device answering the loop-back with nothing",
     "BM_ReadRecipe200OneFailure/0/2", added_by_failure(6300)),
    ("The same, one request ignored, a device losing the request after a loop-back",
     "BM_ReadRecipe200OneFailure/0/3", added_by_failure(6300)),
    ("The same, one request ignored, a device answering the loop-back 300 ms late",
     "BM_ReadRecipe200OneFailure/0/4", added_by_failure(6320, 300)),
    ("The same, one request ignored, a device answering the loop-back 1.5 s late",
     "BM_ReadRecipe200OneFailure/0/5", added_by_failure(6320, 1500)),
    ("The same, one request ignored, a gateway answering the loop-back itself",
     "BM_ReadRecipe200OneFailure/0/6", added_by_failure(6300)),
    ("A silent device's two attempts", "BM_SilentDeviceTwoAttempts", time_near(6320, 100)),
    ("Read of 12 registers from a 100 ms device with one request ignored: time added",
     "BM_SlowDeviceOneDroppedRequest/100/0", added_within_careful_time()),
    ("Read of 12 registers from a 400 ms device with one request ignored: time added",
     "BM_SlowDeviceOneDroppedRequest/400/0", added_within_careful_time()),
    ("Read of 12 registers from a 1 s device with one request ignored: time added",
     "BM_SlowDeviceOneDroppedRequest/1000/0", added_within_careful_time()),
    ("Read of 12 registers from a 2 s device with one request ignored: time added",
     "BM_SlowDeviceOneDroppedRequest/2000/0", added_within_careful_time()),
    ("Read of 12 registers from a 100 ms device that once answered in 1.4 s, one request ignored: "
     "time added", "BM_SlowDeviceOneDroppedRequest/100/1400", added_within_careful_time()),
    ("A silent device after a 1.4 s reply: one parameter's transaction, careful",
     "BM_SilentDeviceAfterASlowReply", time_within_careful_time()),
    ("libmodbus's server as it ships, a read of 16 registers with one request dropped, and the next "
     "read: time added", "BM_LibmodbusServerOneDroppedRequest", libmodbus_failure(6420)),
    ("libmodbus's server as it ships, a read of 16 registers begun after the careful time: time added",
     "BM_LibmodbusServerOneDroppedRequest", libmodbus_after_careful_time(100)),
    ("Longest stretch without window events: a read of 16 from a device answering in 2 s, one "
     "request dropped", "BM_LongestStretchWithoutEvents/0", gap_at_most(250)),
    ("Longest stretch without window events: a read from a silent device",
     "BM_LongestStretchWithoutEvents/1", gap_at_most(250)),
    ("Longest stretch without window events: a send of 16 with the reply bound at its cap, one write "
     "dropped", "BM_LongestStretchWithoutEvents/2", gap_at_most(250)),
    ("Longest stretch without window events: one Auto Detect try", "BM_LongestStretchWithoutEvents/3",
     gap_at_most(250)),
    ("Read a 200-register recipe at 19200 8E1, COM1 found through the system's port list",
     "BM_ReadRecipe200ThroughSystemPortList", beside_floor(1.05)),
    ("Send a 200-register recipe at 19200 8E1, COM1 found through the system's port list",
     "BM_SendRecipe200ThroughSystemPortList", beside_floor(1.05)),
    ("Look-up of COM1 through the system's port list, nothing plugged or unplugged",
     "BM_ComPortLookUpThroughSystemList", time_below(0.5)),
    ("Diagnostics page over a 100,000-line log, open", "BM_DiagnosticsPageOpen", time_below(100)),
    ("Diagnostics page over a 100,000-line log, the first line after opening", "BM_DiagnosticsPageOpen",
     counter_below("first_line_ms", 100)),
    ("Diagnostics page over a 100,000-line log, a later line, painted", "BM_DiagnosticsLineWithPageOpen",
     time_below(1)),
]


def run(build, stem, program, pattern, repetitions, out):
    path = os.path.join(out, stem + ".json")
    log = os.path.join(out, stem + ".log")
    exe = os.path.join(build, "bench", program)
    print(f"running {program} ({stem}, {repetitions} repetitions)", file=sys.stderr, flush=True)
    with open(path, "w") as stdout, open(log, "w") as stderr:
        code = subprocess.call([exe, "--benchmark_filter=" + pattern,
                                f"--benchmark_repetitions={repetitions}", "--benchmark_format=json"],
                               stdout=stdout, stderr=stderr)
    if code != 0:
        print(f"{program} ended with status {code}; see {log}", file=sys.stderr)
    return path


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    gap = os.environ.get("PARVANE_TEST_DEVICE_FRAME_GAP") == "1"
    out = os.path.join(build, "bench", "goals-frame-gap" if gap else "goals")
    os.makedirs(out, exist_ok=True)
    groups = [g for g in os.environ.get("GOALS_GROUPS", "").split(",") if g]
    runs = [r for r in RUNS if not groups or r[0] in groups]
    unknown = set(groups) - {r[0] for r in RUNS}
    if unknown:
        print(f"no such group: {', '.join(sorted(unknown))}", file=sys.stderr)
        return 2
    load = os.getloadavg()[0]
    started = time.monotonic()
    figures = Figures()
    for stem, program, pattern, reps in runs:
        path = run(build, stem, program, pattern, reps or repetitions, out)
        try:
            figures.add(path)
        except (OSError, ValueError) as e:
            print(f"no figures from {path}: {e}", file=sys.stderr)

    rows = [("figure", "goal", "median (runs)", "state")]
    all_met = True
    for figure, name, (goal, measure) in GOALS:
        if not any(re.search(r[2], name) for r in runs):
            continue
        try:
            text, met = measure(figures, name)
            text += f" ({figures.count(name)})"
            state = "met" if met else "MISSED"
        except (LookupError, KeyError, ZeroDivisionError) as e:
            text, met, state = f"not measured: {e}", False, "NOT MEASURED"
        all_met = all_met and met
        rows.append((figure, goal, text, state))

    widths = [max(len(r[i]) for r in rows) for i in range(4)]
    line = lambda r: "| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |"
    print()
    print(line(rows[0]))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows[1:]:
        print(line(r))
    print()
    if gap:
        print("Every test device kept the 3.5-character gap (PARVANE_TEST_DEVICE_FRAME_GAP=1).")
    print(f"Load average (1 min) {load:.1f} at the start and {os.getloadavg()[0]:.1f} at the end on "
          f"{os.cpu_count()} processors; {time.monotonic() - started:.0f} s; JSON in {out}.")
    return 0 if all_met else 1


if __name__ == "__main__":
    sys.exit(main())
