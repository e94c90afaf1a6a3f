#!/usr/bin/env bash
# Installs, from Debian 12's packages, everything the station needs to build, run and test.
# Idempotent: packages already present are skipped by apt.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
    qt6-serialport-dev qt6-multimedia-dev qt6-l10n-tools qt6-tools-dev-tools
    libgl-dev libxkbcommon-dev
    libsqlite3-dev libcups2-dev
    cups-daemon cups-client
    postgresql postgresql-client
    socat clang libclang-rt-dev
    fonts-dejavu-core poppler-utils
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
