#!/usr/bin/env bash
# Builds the two benchmark programs and runs every benchmark that has a speed goal, then prints
# one table: figure, goal, measured median, met or missed (bench/goals.py holds the goals).
#   BUILD_DIR           build folder (default: build); configured as scripts/test.sh does when new
#   REPETITIONS         repetitions whose median is taken (default 5)
#   PARVANE_CMAKE_ARGS  extra arguments for the CMake configure step
#   GOALS_GROUPS        only these groups of bench/goals.py, comma-separated (e.g.
#                       failure,slow-failure,libmodbus: the cost of one failure)
#   PARVANE_TEST_DEVICE_FRAME_GAP=1  every test device keeps the 3.5-character gap (the README's
#                       last column of the cost of one failure); JSON in BUILD_DIR/bench/goals-frame-gap
# Exit status 0 when every goal is met, 1 when one is missed or could not be measured.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  # shellcheck disable=SC2086
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} ${PARVANE_CMAKE_ARGS:-}
fi
cmake --build "$BUILD_DIR" --target parvane_bench parvane_window_bench --parallel "${BUILD_JOBS:-3}"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
exec python3 bench/goals.py "$BUILD_DIR" "${REPETITIONS:-5}"
