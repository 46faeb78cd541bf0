#!/usr/bin/env bash
# The set-up's wait for apt's locks, in a folder that stands for / (APT_LOCK_ROOT). With the locks
# free it goes on at once and says nothing. With one of the three held (a record lock as apt takes
# it, or a whole-file lock) for longer than the wait's bound, it names the lock and the process
# that holds it, gives up after the bound and says so. Held and then let go while it waits, it
# goes on once the lock is free.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wait_script=$here/../../scripts/apt-lock-wait.sh
work=$(mktemp -d)
holders=()
trap 'for p in "${holders[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
fail=0
root=$work/root
mkdir -p "$root/var/lib/dpkg" "$root/var/lib/apt/lists"
locks=(var/lib/dpkg/lock-frontend var/lib/dpkg/lock var/lib/apt/lists/lock)
for l in "${locks[@]}"; do : >"$root/$l"; done

# Holds a lock on the file until killed: "record" as apt takes it (fcntl), "whole" as flock does.
# Sets holder to the process that holds it, once it does.
hold() {
  local kind=$1 file=$2 ready=$work/ready
  rm -f "$ready"
  python3 -c 'import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR)
if sys.argv[3] == "record":
    fcntl.lockf(fd, fcntl.LOCK_EX)
else:
    fcntl.flock(fd, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(3600)' "$file" "$ready" "$kind" &
  holder=$!
  holders+=("$holder")
  until [ -e "$ready" ] || ! kill -0 "$holder" 2>/dev/null; do sleep 0.05; done
}

# The locks free: status 0 at once, nothing said.
if ! out=$(APT_LOCK_ROOT=$root APT_LOCK_WAIT=0 bash "$wait_script" 2>&1); then
  echo "the wait fails with the locks free: $out"
  fail=1
elif [ -n "$out" ]; then
  echo "the wait says something with the locks free: $out"
  fail=1
fi

# Each lock held past the bound of 1 s: the lock and its holder named, then the give-up.
i=0
for l in "${locks[@]}"; do
  kind=record
  [ $((i % 2)) -eq 1 ] && kind=whole
  i=$((i + 1))
  hold "$kind" "$root/$l"
  name=$(cat "/proc/$holder/comm")
  out=$(APT_LOCK_ROOT=$root APT_LOCK_WAIT=1 bash "$wait_script" 2>&1)
  status=$?
  kill "$holder"
  wait "$holder" 2>/dev/null
  if [ "$status" -ne 1 ]; then
    echo "$l held ($kind): the wait ends with status $status, not 1: $out"
    fail=1
  fi
  if ! grep -qF "waiting for $root/$l, held by process $holder ($name)" <<<"$out"; then
    echo "$l held ($kind): the wait does not name the lock and process $holder ($name): $out"
    fail=1
  fi
  if ! grep -qF "gave up after 1 s: $root/$l is still held by process $holder ($name)" <<<"$out"; then
    echo "$l held ($kind): the wait does not say that it gave up: $out"
    fail=1
  fi
done

# Held, then let go while the wait waits (no bound is met): it goes on with status 0.
hold record "$root/var/lib/dpkg/lock"
log=$work/wait.log
APT_LOCK_ROOT=$root APT_LOCK_WAIT=600 bash "$wait_script" >"$log" 2>&1 &
waiter=$!
until grep -q "waiting for" "$log" || ! kill -0 "$waiter" 2>/dev/null; do sleep 0.05; done
kill "$holder"
wait "$holder" 2>/dev/null
wait "$waiter"
status=$?
if [ "$status" -ne 0 ]; then
  echo "a lock let go during the wait: status $status, not 0: $(cat "$log")"
  fail=1
elif ! grep -q "apt's locks are free after" "$log"; then
  echo "a lock let go during the wait: the wait does not say that it goes on: $(cat "$log")"
  fail=1
fi
exit "$fail"
