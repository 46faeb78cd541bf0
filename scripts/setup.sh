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
  poppler-utils
  qt6-translations-l10n fonts-dejavu-core fonts-dejavu-extra
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "setup: these packages are missing and root rights are needed to install them: ${missing[*]}" >&2
    exit 1
  fi
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
