#!/usr/bin/env bash
# Installs, from Debian 12's packages, everything the station needs to build, run and test, then the simulated
# PLC's, the browser test's and the label pictures' independent renderer's node packages from the npm registry
# (scripts/npm-install.sh).
# Idempotent: packages already present are skipped by apt.
# Another package installation (unattended upgrades, a second terminal) may hold apt's locks: the script waits for
# it, up to KORVA_APT_LOCK_WAIT seconds (default 600), rather than fail at once.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
    qt6-serialport-dev qt6-multimedia-dev qt6-l10n-tools qt6-tools-dev-tools qt6-tools-dev qt6-translations-l10n
    libgl-dev libxkbcommon-dev
    libsqlite3-dev sqlite3 libcups2-dev
    cups-daemon cups-client
    postgresql postgresql-client libpq-dev
    socat clang libclang-rt-dev ccache mold
    fonts-dejavu-core poppler-utils
    libzint-dev libzxing-dev libssl-dev
    qt6-httpserver-dev qt6-websockets-dev
    chromium lintian
)

lock_wait=${KORVA_APT_LOCK_WAIT:-600}

# apt waits by itself for dpkg's lock (DPkg::Lock::Timeout) but not for the package lists' lock that "update" takes:
# a run refused for a lock is tried again until the wait is over.
apt_get() {
    local deadline=$((SECONDS + lock_wait)) log status
    log=$(mktemp)
    while true; do
        status=0
        LC_ALL=C apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" 2>&1 | tee "$log" || status=${PIPESTATUS[0]}
        if [ "$status" -eq 0 ]; then
            rm -f "$log"
            return 0
        fi
        if ! grep -q '^E: Could not get lock' "$log" || [ "$SECONDS" -ge "$deadline" ]; then
            rm -f "$log"
            return "$status"
        fi
        echo "install-deps: another package installation holds apt's lock; waiting for it..." >&2
        sleep 3
    done
}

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
    apt_get update -qq
    apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi

root=$(dirname "$0")/..
bash "$root/scripts/npm-install.sh" "$root/tools/sim/plc" "$root/tests/painel/navegador" "$root/tests/zpl/referencia"
