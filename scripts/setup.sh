#!/usr/bin/env bash
# Installs every Debian package that building, running and testing need.
# Non-interactive and safe to run again: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6sql6-sqlite libqt6serialport6
  libgl-dev
  libzip-dev mdbtools mdbtools-dev sqlite3 libsqlite3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libmodbus-dev mbpoll
  clang libclang-rt-14-dev clang-format
  libchm-dev fp-utils
  xvfb xauth
  python3 openssl unzip
  locales
  poppler-utils
  qt6-translations-l10n fonts-dejavu-core fonts-dejavu-extra
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then SUDO="sudo"; fi
need_root() {
  if [ "$(id -u)" -ne 0 ] && [ -z "$SUDO" ]; then
    echo "setup: root rights are needed to $1" >&2
    exit 1
  fi
}

if [ ${#missing[@]} -gt 0 ]; then
  need_root "install these packages: ${missing[*]}"
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Another install may hold apt's locks (the system's automatic updates, often, on a machine just
  # set up): each apt-get waits for them first, and the set-up stops if they stay held too long.
  lock_wait="$(dirname "$0")/apt-lock-wait.sh"
  bash "$lock_wait"
  $SUDO apt-get update -qq
  bash "$lock_wait"
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The number tests read under a German C locale, as the program does on a German desktop.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  need_root "generate the locale de_DE.UTF-8"
  echo "setup: generating de_DE.UTF-8"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
