#!/usr/bin/env bash
# Builds the program and every test, then runs the tests headless.
#   BUILD_DIR           build folder (default: build)
#   PARVANE_CMAKE_ARGS  extra arguments for the CMake configure step
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
  -DPARVANE_WERROR=$werror ${PARVANE_CMAKE_ARGS:-}
cmake --build "$BUILD_DIR" --parallel
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 300
