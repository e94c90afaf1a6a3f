#!/usr/bin/env bash
# Installs, from Debian 12's packages, everything the station needs to build, run and test, then the simulated
# PLC's node packages from the npm registry (tools/sim/plc/install.sh).
# Idempotent: packages already present are skipped by apt.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
    qt6-serialport-dev qt6-multimedia-dev qt6-l10n-tools qt6-tools-dev-tools qt6-tools-dev qt6-translations-l10n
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

# Node.js and npm for the simulated PLC: Debian's, unless a node with its npm is installed already.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

bash "$(dirname "$0")/../tools/sim/plc/install.sh"
