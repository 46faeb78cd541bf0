#!/usr/bin/env bash
# The floors check on a copy of the sources: it passes on them as they are, and fails on an
# include planted in the lowest floor that climbs with "../", that runs up to a floor off its
# list, or that names no floor.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

copy() {
  rm -rf "$work/copy"
  mkdir -p "$work/copy/scripts"
  cp "$root/scripts/check-floors.sh" "$work/copy/scripts/"
  (cd "$root" && find src \( -name '*.h' -o -name '*.cpp' -o -name 'CMakeLists.txt' \) -exec cp --parents -t "$work/copy" {} +)
}

copy
if ! out=$(bash "$work/copy/scripts/check-floors.sh" 2>&1); then
  echo "the check fails on the sources as they are:"
  echo "$out"
  fail=1
fi
grep -q '^core' <<<"$out" && { echo "core is listed at the top"; fail=1; }

expect_refused() {
  local include=$1 says=$2
  copy
  printf '#pragma once\n#include "%s"\n' "$include" >"$work/copy/src/core/Planted.h"
  if out=$(bash "$work/copy/scripts/check-floors.sh" 2>&1); then
    echo "the check passes with #include \"$include\" in core"
    fail=1
  elif ! grep -q "src/core/Planted.h:2: .*$says" <<<"$out"; then
    echo "the check does not say \"$says\" of #include \"$include\":"
    echo "$out"
    fail=1
  fi
}
expect_refused "../widgets/WindowKit.h" "climbs"
expect_refused "widgets/WindowKit.h" "not on its list"
expect_refused "WindowKit.h" "names no floor"
expect_refused "support/TestDevice.h" "no floor"
exit "$fail"
