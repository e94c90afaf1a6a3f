#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo plant on the embedded default (SQLite) when it is missing,
# and opens the station window through korva-host. Extra arguments go to korva-host (see korva-host --help).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

./build/bin/korva-db init --demo --if-missing

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display: the station runs offscreen (invisible). Stop it with Ctrl+C; see the README for pictures." >&2
    export QT_QPA_PLATFORM=offscreen
fi
exec ./build/bin/korva-host "$@"
