#!/usr/bin/env bash
# Checks the floors: every file under src/<floor>/ may include headers of its own floor and of
# the floors below it, never of a floor above. Lists each floor's includes of other floors and
# fails on the first that runs up. The order is the one src/CMakeLists.txt builds.
set -euo pipefail
cd "$(dirname "$0")/.."
floors=(core platform model state rules comms widgets app mainwindow views wizards commsui printing)
declare -A level
for i in "${!floors[@]}"; do level[${floors[$i]}]=$i; done

bad=0
for floor in "${floors[@]}"; do
  [ -d "src/$floor" ] || continue
  uses=$(grep -ho '^#include "[a-z]*/' "src/$floor"/*.h "src/$floor"/*.cpp "src/$floor"/*.h.in 2>/dev/null |
    sed 's/#include "//; s#/$##' | sort -u | grep -vx "$floor" | tr '\n' ' ' || true)
  echo "$floor: ${uses:-(nothing below)}"
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^#include "([a-z]+)\/.*/\1/' <<<"$text")
    if [ -z "${level[$target]+x}" ]; then
      echo "  $file:$line: includes $target/, which is no floor" >&2
      bad=1
    elif [ "${level[$target]}" -gt "${level[$floor]}" ]; then
      echo "  $file:$line: $floor includes $target/, a floor above it" >&2
      bad=1
    fi
  done < <(grep -Hn '^#include "[a-z]*/' "src/$floor"/*.h "src/$floor"/*.cpp 2>/dev/null || true)
done
# main.cpp stands on top of every floor.
[ "$bad" -eq 0 ] && echo "floors: no include runs up"
exit "$bad"
