#!/usr/bin/env bash
# Waits until no other process holds apt's locks: the package lists' (/var/lib/apt/lists/lock) and
# the package database's (/var/lib/dpkg/lock-frontend, /var/lib/dpkg/lock). apt-get stops at once
# with "Could not get lock" while another install holds them (on a machine just set up, often the
# system's own automatic updates), so the set-up waits for them before each apt-get.
#
# The kernel lists every lock taken on a file in /proc/locks, with the process that took it; that
# process is named while the wait lasts. The wait gives up after APT_LOCK_WAIT seconds (600 unless
# set), says so and ends with status 1; otherwise it ends with status 0 as soon as all are free.
# APT_LOCK_ROOT, a folder that stands for / (tests), is put in front of the three paths.
set -euo pipefail

root=${APT_LOCK_ROOT:-}
bound=${APT_LOCK_WAIT:-600}
if ! [[ $bound =~ ^[0-9]+$ ]]; then
  echo "setup: APT_LOCK_WAIT must be a whole number of seconds, not \"$bound\"" >&2
  exit 2
fi
locks=("$root/var/lib/dpkg/lock-frontend" "$root/var/lib/dpkg/lock" "$root/var/lib/apt/lists/lock")

# The process that holds a lock on the file, as "process <pid> (<name>)"; nothing when none does.
# /proc/locks lines read "1: POSIX  ADVISORY  WRITE 1234 fe:00:5678 0 EOF" (the file's device as
# major:minor in hex, then its inode); a process waiting for a lock has "->" after the number.
holder() {
  local file=$1 dev ino id pid name
  [ -e "$file" ] || return 0
  read -r dev ino < <(stat -L -c '%d %i' "$file") || return 0
  id=$(printf '%02x:%02x:%s' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))) "$ino")
  local -a f
  while read -r -a f; do
    [ "${f[1]:-}" = "->" ] && continue
    [ "${f[5]:-}" = "$id" ] || continue
    pid=${f[4]}
    name=$(cat "/proc/$pid/comm" 2>/dev/null || true)
    if [ "$pid" -gt 0 ] 2>/dev/null && [ -n "$name" ]; then
      echo "process $pid ($name)"
    else
      echo "another process"
    fi
    return 0
  done </proc/locks
}

start=$SECONDS
said=""
waited=0
while :; do
  busy="" who=""
  for lock in "${locks[@]}"; do
    who=$(holder "$lock")
    if [ -n "$who" ]; then
      busy=$lock
      break
    fi
  done
  if [ -z "$busy" ]; then
    [ "$waited" -eq 1 ] && echo "setup: apt's locks are free after $((SECONDS - start)) s; going on"
    exit 0
  fi
  if [ $((SECONDS - start)) -ge "$bound" ]; then
    echo "setup: gave up after $bound s: $busy is still held by $who." \
      "Run the set-up again once it has ended (APT_LOCK_WAIT sets the wait in seconds)." >&2
    exit 1
  fi
  if [ "$said" != "$busy $who" ]; then
    echo "setup: waiting for $busy, held by $who (at most $bound s)"
    said="$busy $who"
  fi
  waited=1
  sleep 1
done
