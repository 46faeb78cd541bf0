#!/usr/bin/env bash
# Builds the program and starts it on the application folder that the build assembles (build/app).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" --parallel --target parvane
exec "$BUILD_DIR/app/parvane" "$@"
