#!/usr/bin/env bash
# The shuffled run (scripts/test-shuffled.py) against a small test program standing in for both
# test programs: it passes when every test dealt out passed or was skipped (a disabled one is not
# dealt), and fails when a test ends its process with exit status 0 before the summary.
#   $1: the test program (ShuffledRunTests.cpp, built as shuffled_run_tests)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tests"
ln -s "$program" "$work/tests/parvane_engine_tests"
ln -s "$program" "$work/tests/parvane_tests"
fail=0

run() {
  BUILD_DIR=$work ENGINE_SHARDS=3 WINDOW_SHARDS=2 SEED=7 python3 "$root/scripts/test-shuffled.py" 2>&1
}

if ! out=$(run); then
  echo "the run fails where every test passed or was skipped:"
  echo "$out"
  fail=1
fi

if out=$(SHUFFLED_RUN_EXIT_EARLY=1 run); then
  echo "the run passes where a test ended its process with exit status 0:"
  echo "$out"
  fail=1
elif ! grep -q "FAILED (exit 0 with [0-9]* of its [0-9]* tests passed or skipped)" <<<"$out"; then
  echo "the run does not say that a shard exited 0 with too few tests:"
  echo "$out"
  fail=1
fi
exit "$fail"
