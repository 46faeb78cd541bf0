#!/usr/bin/env bash
# Runs every test that talks to the test device on a busy machine: COPIES copies at once of each
# test program (each as one process, its device tests only), beside HOGS CPU-bound processes,
# ROUNDS times. Prints each round's result and ends non-zero when any test failed.
#   COPIES (default 8), HOGS (default 16), ROUNDS (default 3), BUILD_DIR (default build),
#   FILTER (default: every device test; a gtest filter to run fewer of them)
set -uo pipefail
cd "$(dirname "$0")/.."
COPIES=${COPIES:-8}
HOGS=${HOGS:-16}
ROUNDS=${ROUNDS:-3}
BUILD_DIR=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
out=$BUILD_DIR/stress
mkdir -p "$out"

# The suites of the test files that use the test device.
suites() {
    grep -lE 'TestDevice|CommsLine\.h|FramesSeen\.h' tests/*/*.cpp | grep -v '^tests/support/' |
        xargs sed -nE 's/^TEST(_F|_P)?\(([A-Za-z0-9_]+),.*/\2/p' | sort -u
}
# A parameterised suite's tests are named Instance/Suite.Test/Case.
filter=${FILTER:-$( (suites; echo TestDevice) | sed 's|.*|&.*:*/&.*|' | paste -sd: -)}

hogs=()
for _ in $(seq "$HOGS"); do
    (while :; do :; done) &
    hogs+=($!)
done
trap 'kill "${hogs[@]}" 2>/dev/null' EXIT

failed=0
for round in $(seq "$ROUNDS"); do
    pids=()
    for copy in $(seq "$COPIES"); do
        for program in parvane_engine_tests parvane_tests; do
            "$BUILD_DIR/tests/$program" --gtest_filter="$filter" --gtest_brief=1 \
                >"$out/$program.$round.$copy.log" 2>&1 &
            pids+=($!)
        done
    done
    rc=0
    for pid in "${pids[@]}"; do wait "$pid" || rc=1; done
    passed=$(grep -h 'PASSED' "$out"/*."$round".*.log | awk '{s+=$4} END {print s+0}')
    # A check that a late machine did not allow is not made, and said so in a note.
    notes=$(cat "$out"/*."$round".*.log | grep -c '^note: ')
    echo "round $round: $(date +%T) load $(cut -d' ' -f1-3 /proc/loadavg), tests passed $passed, rc $rc, notes $notes"
    grep -h '^\[  FAILED  \]' "$out"/*."$round".*.log | sort | uniq -c
    [ $rc -ne 0 ] && failed=1
done
exit $failed
