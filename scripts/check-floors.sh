#!/usr/bin/env bash
# Checks the floors. What each floor may use is written once, in src/CMakeLists.txt, as lines
#     set(PARVANE_USES_<floor> <floor> <floor> ...)
# which this script reads too. Every quoted include of a file under src/<floor>/ must name a
# header of that floor or of a floor on its list ("comms/modFile.h"); an include that climbs with
# "../", names no floor, or names a floor that is not on the list fails the check. Prints the
# floors as a tree, from the top: under each floor the floors it uses that none of its other
# floors already brings (a floor shown before is named again with "...").
#   check-floors.sh [checkout]    (default: the checkout that holds this script)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A uses=()
floors=()
while read -r floor list; do
  floors+=("$floor")
  uses[$floor]="$list"
done < <(sed -nE 's/^set\(PARVANE_USES_([a-z]+)([^)]*)\).*/\1\2/p' src/CMakeLists.txt)
if [ "${#floors[@]}" -eq 0 ]; then
  echo "floors: no set(PARVANE_USES_<floor> ...) line in src/CMakeLists.txt" >&2
  exit 1
fi
declare -A isfloor=()
for f in "${floors[@]}"; do isfloor[$f]=1; done

# Every floor that a floor reaches through its list (" a b c ").
declare -A reach=()
reaches() {
  local f=$1 u v
  [ -n "${reach[$f]+x}" ] && return
  reach[$f]="(busy)"
  local out=" "
  for u in ${uses[$f]}; do
    if [ -z "${isfloor[$u]+x}" ]; then
      echo "floors: $f uses $u, which is no floor" >&2
      exit 1
    fi
    if [ "${reach[$u]-}" = "(busy)" ] || [ "$u" = "$f" ]; then
      echo "floors: $f uses itself through its list" >&2
      exit 1
    fi
    reaches "$u"
    for v in $u ${reach[$u]}; do [[ $out == *" $v "* ]] || out+="$v "; done
  done
  reach[$f]=$out
}
for f in "${floors[@]}"; do reaches "$f"; done

# The tree: from the floors no floor uses, each floor's uses less those another of them reaches.
declare -A shown=()
tree() {
  local f=$1 prefix=$2 u v direct=() kept=()
  for u in ${uses[$f]}; do direct+=("$u"); done
  for u in "${direct[@]}"; do
    local covered=0
    for v in "${direct[@]}"; do
      [ "$v" != "$u" ] && [[ ${reach[$v]} == *" $u "* ]] && covered=1
    done
    [ "$covered" -eq 0 ] && kept+=("$u")
  done
  local i last=$((${#kept[@]} - 1))
  for i in "${!kept[@]}"; do
    local branch="├── " next="│   "
    [ "$i" -eq "$last" ] && branch="└── " next="    "
    if [ -n "${shown[${kept[$i]}]+x}" ]; then
      echo "$prefix$branch${kept[$i]} ..."
    else
      echo "$prefix$branch${kept[$i]}"
      shown[${kept[$i]}]=1
      tree "${kept[$i]}" "$prefix$next"
    fi
  done
}
for f in "${floors[@]}"; do
  top=1
  for g in "${floors[@]}"; do [[ " ${uses[$g]} " == *" $f "* ]] && top=0; done
  if [ "$top" -eq 1 ]; then
    echo "$f"
    shown[$f]=1
    tree "$f" ""
  fi
done

bad=0
include_re='^#[[:space:]]*include[[:space:]]*"([^"]*)"'
floor_re='^([a-z]+)/'
for floor in "${floors[@]}"; do
  [ -d "src/$floor" ] || continue
  while IFS=: read -r file line text; do
    [[ $text =~ $include_re ]] || continue
    path=${BASH_REMATCH[1]}
    target=""
    [[ $path =~ $floor_re ]] && target=${BASH_REMATCH[1]}
    if [[ $path == *..* ]]; then
      echo "  $file:$line: an include that climbs with ../: name the floor instead" >&2
      bad=1
    elif [ -z "$target" ]; then
      echo "  $file:$line: an include that names no floor" >&2
      bad=1
    elif [ "$target" = "$floor" ]; then
      continue
    elif [ -z "${isfloor[$target]+x}" ]; then
      echo "  $file:$line: includes $target/, which is no floor" >&2
      bad=1
    elif [[ " ${uses[$floor]} " != *" $target "* ]]; then
      echo "  $file:$line: $floor includes $target/, which is not on its list in src/CMakeLists.txt" >&2
      bad=1
    fi
  done < <(grep -HnE '^#[[:space:]]*include[[:space:]]*"' "src/$floor"/*.h "src/$floor"/*.cpp 2>/dev/null || true)
done
# main.cpp stands on top of every floor.
[ "$bad" -eq 0 ] && echo "floors: every include is on its floor's list"
exit "$bad"
