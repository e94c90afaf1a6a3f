#!/usr/bin/env bash
# The operator's scripts on a copy of the tree, with apt and the build tools replaced by stand-ins that record what
# they are asked: install-deps waits, within its bound, for a package lock another installation holds, and fails at
# once on anything else; run-station builds only the demo's target before it opens the station.
set -euo pipefail

source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() { # description, command...
    local what=$1
    shift
    if "$@"; then echo "PASS: $what"; else echo "FAIL: $what" >&2; failures=$((failures + 1)); fi
}

fakes=$work/fakes
mkdir -p "$fakes"
export KORVA_FAKE_DIR=$work
cat >"$fakes/dpkg-query" <<'FAKE'
#!/bin/sh
# Every package missing, or every package there (KORVA_FAKE_INSTALLED=1).
[ "${KORVA_FAKE_INSTALLED:-0}" = 1 ] && echo "install ok installed" || echo "unknown ok not-installed"
FAKE
cat >"$fakes/apt-get" <<'FAKE'
#!/usr/bin/env bash
# Refused for a lock on the first KORVA_FAKE_LOCKED_RUNS runs (or for a missing package with KORVA_FAKE_OTHER=1).
runs=$(($(cat "$KORVA_FAKE_DIR/apt-runs" 2>/dev/null || echo 0) + 1))
echo "$runs" >"$KORVA_FAKE_DIR/apt-runs"
echo "apt-get $*" >>"$KORVA_FAKE_DIR/apt-calls"
if [ "${KORVA_FAKE_OTHER:-0}" = 1 ]; then
    echo "E: Unable to locate package korva" >&2
    exit 100
fi
if [ "$runs" -le "${KORVA_FAKE_LOCKED_RUNS:-0}" ]; then
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
    exit 100
fi
FAKE
cat >"$fakes/cmake" <<'FAKE'
#!/bin/sh
echo "cmake $*" >>"$KORVA_FAKE_DIR/cmake-calls"
FAKE
chmod +x "$fakes"/*
export PATH=$fakes:$PATH

# A copy of the tree whose host, plant tool, devices, printer and node packages are stand-ins.
tree=$work/tree
mkdir -p "$tree/scripts" "$tree/tools/sim/plc" "$tree/build/bin"
cp "$source_dir/scripts/run-station.sh" "$source_dir/scripts/install-deps.sh" "$tree/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$tree/tools/sim/plc/install.sh"
printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/npm-install.sh"
printf '#!/bin/sh\necho "aliases written"\nexec sleep 60\n' >"$tree/tools/sim/demo-serial.sh"
printf '#!/bin/sh\nexit 0\n' >"$tree/build/bin/korva-db"
printf '#!/bin/sh\necho PRONTO\nexec sleep 60\n' >"$tree/build/bin/korva-sim-impressora"
printf '#!/bin/sh\necho "korva-host $*" >>"$KORVA_FAKE_DIR/host-calls"\n' >"$tree/build/bin/korva-host"
chmod +x "$tree/build/bin/"* "$tree/tools/sim/demo-serial.sh" "$tree/tools/sim/plc/install.sh"

install_deps() { # locked runs, other failure, lock wait
    rm -f "$work/apt-runs" "$work/apt-calls"
    KORVA_FAKE_LOCKED_RUNS=$1 KORVA_FAKE_OTHER=$2 KORVA_APT_LOCK_WAIT=$3 \
        bash "$tree/scripts/install-deps.sh" >"$work/out" 2>&1
}

# Another installation holds the lock for a while: waited for, then everything is installed.
status=0
install_deps 2 0 600 || status=$?
check "a held lock is waited for" [ "$status" -eq 0 ]
retried_then_installed() {
    [ "$(cat "$work/apt-runs")" -eq 4 ] && grep -q '^apt-get -o DPkg::Lock::Timeout=600 install' "$work/apt-calls"
}
check "update retried until the lock is free, then the install" retried_then_installed

# The lock is never let go: the wait ends with apt's failure.
status=0
install_deps 1000 0 4 || status=$?
check "a lock never let go ends the wait with apt's failure" [ "$status" -eq 100 ]
check "and it was tried more than once" [ "$(cat "$work/apt-runs")" -gt 1 ]

# Any other failure is not waited on.
status=0
install_deps 0 1 600 || status=$?
ended_at_once() { [ "$status" -eq 100 ] && [ "$(cat "$work/apt-runs")" -eq 1 ]; }
check "another failure ends at once" ended_at_once

rm -f "$work/cmake-calls"
status=0
KORVA_FAKE_INSTALLED=1 QT_QPA_PLATFORM=offscreen bash "$tree/scripts/run-station.sh" --non-modal >"$work/out" 2>&1 ||
    status=$?
build=$(grep -- '--build' "$work/cmake-calls" || true)
station_opened() { [ "$status" -eq 0 ] && grep -q -- '--non-modal' "$work/host-calls"; }
check "run-station opens the station" station_opened
check "run-station builds the demo's target only" [ "$(echo "$build" | sed 's/.*--target //')" = "korva-demo" ]

[ "$failures" -eq 0 ]
