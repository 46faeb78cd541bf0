#!/usr/bin/env python3
"""Runs every test of each test program once more, its tests in a shuffled order, as a few
processes side by side (shards), so that state one test leaves for the next shows.

ctest runs each test in a process of its own; here a shard is one process that runs a share of a
program's tests in a random order, with a seed of its own (printed, with the command that runs the
shard again). The tests are dealt out by suite, a suite whole; one heavier than a shard's fair
share is dealt out by sweep: its cases whose names differ only in their numbers ("Drop3160",
"Drop3170", ...) go together. Either way every case of a sweep runs in one process, so a sweep's
verdict over its cases (tests/support/ReplyTiming.h) means what it means when the program runs as
one process. Each part weighs what its tests took in the last ctest run (the build folder's cost
record), or a second a test where ctest has not timed it; the heaviest are dealt first, each to
the shard with the least so far. A shard that fails fails the run, its output shown; the others'
notes are shown too. A shard whose passed and skipped tests are fewer than the tests dealt to it
fails too, whatever its exit status: a test that ended the process early (exit(0) from inside a
test) leaves no summary, or one that counts too few.

Environment: BUILD_DIR (default build); SEED (default: random), the first shard's seed, each next
shard's one more; ENGINE_SHARDS (default 8) and WINDOW_SHARDS (default 4), the shards of the
engine and window test programs; SHARD_TIMEOUT (default 2700 s).
"""

import os
import random
import re
import subprocess
import sys
import time

PROGRAMS = [("parvane_engine_tests", "ENGINE_SHARDS", 8), ("parvane_tests", "WINDOW_SHARDS", 4)]


def list_suites(program):
    """The program's suites, in its order, each with its tests' full names."""
    out = subprocess.run([program, "--gtest_list_tests"], check=True, capture_output=True, text=True).stdout
    suites = {}
    suite = None
    for line in out.splitlines():
        if not line.strip() or line.startswith("Running main()"):
            continue
        name = line.split("#")[0].rstrip()
        if not line.startswith(" "):
            suite = name.rstrip(".")
            suites.setdefault(suite, [])
        elif suite is not None:
            suites[suite].append(f"{suite}.{name.strip()}")
    return suites


def ctest_costs(build_dir):
    """Seconds each test took in the last ctest run, by name (none when ctest has not run)."""
    costs = {}
    path = os.path.join(build_dir, "Testing", "Temporary", "CTestCostData.txt")
    try:
        with open(path) as record:
            for line in record:
                if line.startswith("---"):
                    break
                # "<name> <runs> <seconds>"; a parameterised test's name goes on with "  # GetParam() = ..."
                parts = line.rsplit(None, 2)
                if len(parts) == 3:
                    costs[parts[0].split(" #")[0].strip()] = float(parts[2])
    except OSError:
        pass
    return costs


def runs(test):
    """Whether gtest runs the test without being asked for disabled ones (it lists them all)."""
    suite, _, name = test.rpartition(".")
    return not any(part.startswith("DISABLED_") for part in suite.split("/") + name.split("/"))


def parts(suites, costs, shards):
    """The parts to deal out, each a gtest filter pattern with its weight in seconds and the
    number of tests it runs: a suite whole ("Suite.*"), or a suite heavier than a shard's fair
    share sweep by sweep (its tests' full names)."""
    weight = lambda tests: sum(costs.get(t, 1.0) for t in tests)
    share = sum(weight(tests) for tests in suites.values()) / shards
    found = []
    for suite, tests in suites.items():
        if weight(tests) <= share:
            found.append((f"{suite}.*", weight(tests), sum(map(runs, tests))))
            continue
        sweeps = {}
        for test in tests:
            sweeps.setdefault(re.sub(r"\d+", "#", test.rsplit("/", 1)[-1]), []).append(test)
        found.extend((":".join(cases), weight(cases), sum(map(runs, cases))) for cases in sweeps.values())
    return found


def deal(found, shards):
    """The parts dealt out to shards, the heaviest first, each to the lightest shard so far: each
    shard's filter, weight and number of tests."""
    bins = [[] for _ in range(shards)]
    load = [0.0] * shards
    count = [0] * shards
    for pattern, w, n in sorted(found, key=lambda p: -p[1]):
        i = load.index(min(load))
        bins[i].append(pattern)
        load[i] += w
        count[i] += n
    return [(":".join(b), w, n) for b, w, n in zip(bins, load, count) if b]


def summary_count(text, word):
    """The number of tests gtest's summary gives for PASSED or SKIPPED (0 when it has no such
    line, as when the process ended before its summary)."""
    found = re.search(r"^\[ +%s +\] (\d+) tests?[.,]" % word, text, re.MULTILINE)
    return int(found.group(1)) if found else 0


def main():
    build_dir = os.environ.get("BUILD_DIR", "build")
    seed = int(os.environ.get("SEED", random.randint(1, 60000)))
    timeout = int(os.environ.get("SHARD_TIMEOUT", "2700"))
    costs = ctest_costs(build_dir)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    logs = os.path.join(build_dir, "shuffled")
    os.makedirs(logs, exist_ok=True)

    running = []
    for name, variable, default in PROGRAMS:
        program = os.path.join(build_dir, "tests", name)
        count = int(os.environ.get(variable, default))
        for index, (pattern, weight, dealt) in enumerate(deal(parts(list_suites(program), costs, count), count)):
            shard_seed = seed + len(running)
            filter_path = os.path.join(logs, f"{name}.{index}.filter")
            with open(filter_path, "w") as f:
                f.write(pattern + "\n")
            command = [program, f"--gtest_filter={pattern}", "--gtest_shuffle",
                       f"--gtest_random_seed={shard_seed}", "--gtest_brief=1"]
            log_path = os.path.join(logs, f"{name}.{index}.log")
            print(f"{name} shard {index}: {dealt} tests, about {weight:.0f} s in ctest,"
                  f" seed {shard_seed}; again: QT_QPA_PLATFORM=offscreen {program}"
                  f" --gtest_filter=\"$(cat {filter_path})\" --gtest_shuffle --gtest_random_seed={shard_seed}",
                  flush=True)
            log = open(log_path, "w")
            started = time.monotonic()
            process = subprocess.Popen(["timeout", str(timeout)] + command, stdout=log,
                                       stderr=subprocess.STDOUT, env=env)
            running.append((f"{name} shard {index}", process, log, log_path, started, dealt))

    failed = []
    while running:  # each shard told as it ends
        ended = next((run for run in running if run[1].poll() is not None), None)
        if ended is None:
            time.sleep(1)
            continue
        running.remove(ended)
        label, process, log, log_path, started, dealt = ended
        rc = process.returncode
        log.close()
        with open(log_path) as f:
            text = f.read()
        passed = summary_count(text, "PASSED")
        skipped = summary_count(text, "SKIPPED")
        notes = [line for line in text.splitlines() if line.startswith("note: ")]
        if rc != 0:
            verdict = f"FAILED (exit {rc})"
        elif passed + skipped < dealt:
            verdict = f"FAILED (exit 0 with {passed + skipped} of its {dealt} tests passed or skipped)"
        else:
            verdict = "passed"
        print(f"{label}: {verdict} in {time.monotonic() - started:.0f} s, {passed} tests passed,"
              f" {skipped} skipped, {len(notes)} notes", flush=True)
        if verdict != "passed":
            failed.append((label, text))
        else:
            for note in notes:
                print(f"  {note}")
    for label, text in failed:
        print(f"\n==== output of {label}\n{text}", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
