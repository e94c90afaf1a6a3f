#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo plant on the embedded default (SQLite) when it is missing,
# starts the simulated scale and barcode reader of the demo's serial line (tools/sim/demo-serial.sh: COM1 and COM2
# on socat pseudo-terminal pairs), the simulated conveyors of its TCP lines 1, 3 and 4 (tools/sim/demo-esteiras.sh),
# the simulated PLC of its Asuan line 2 when Node.js is present (tools/sim/plc/demo-plc.sh) and the simulated network
# label printer the demo's stations print to (port 9100; each label kept as a file in $run/etiquetas), and opens the
# station window through korva-host. The simulated devices stop when the host exits.
# Extra arguments go to korva-host (see korva-host --help).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# What the demo runs, and nothing more (no tests): the host, the module and the OPC library it loads, the plant
# tool and every simulated device (the target korva-demo).
cmake --build build -j"$(nproc)" --target korva-demo

./build/bin/korva-db init --demo --if-missing

run="${XDG_RUNTIME_DIR:-/tmp}/korva-demo"
mkdir -p "$run"
# The simulated devices have no business with the plant's passwords: they start without them (env executes the
# program, so $! stays its process).
without_secrets=(env -u KORVA_DB_PASSWORD -u KORVA_ROLE_PASSWORD -u PGPASSWORD)
devices_log="$run/demo-serial.log"
"${without_secrets[@]}" bash tools/sim/demo-serial.sh build/bin >"$devices_log" 2>&1 &
devices=$!
printer_log="$run/impressora.log"
"${without_secrets[@]}" ./build/bin/korva-sim-impressora --tcp 9100 --pasta "$run/etiquetas" >"$printer_log" 2>&1 </dev/null &
printer=$!
conveyors_log="$run/demo-esteiras.log"
"${without_secrets[@]}" bash tools/sim/demo-esteiras.sh build/bin >"$conveyors_log" 2>&1 &
conveyors=$!
# The simulated PLC of the Asuan line (line 02), when Node.js is there to run it.
plc=
plc_log="$run/demo-plc.log"
if command -v node >/dev/null 2>&1; then
    "${without_secrets[@]}" bash tools/sim/plc/demo-plc.sh >"$plc_log" 2>&1 </dev/null &
    plc=$!
fi
stop_devices() {
    kill "$devices" "$printer" "$conveyors" $plc 2>/dev/null || true
    wait "$devices" "$printer" "$conveyors" $plc 2>/dev/null || true
}
trap stop_devices EXIT

# The devices are ready once their port aliases are written.
for _ in $(seq 1 100); do
    grep -q 'aliases written' "$devices_log" && break
    kill -0 "$devices" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q 'aliases written' "$devices_log"; then
    cat "$devices_log" >&2
    echo "The simulated scale and reader did not start; the station runs without them." >&2
else
    sed 's/^/  /' "$devices_log" >&2
fi

for _ in $(seq 1 50); do
    grep -q PRONTO "$printer_log" && break
    kill -0 "$printer" 2>/dev/null || break
    sleep 0.1
done
if grep -q PRONTO "$printer_log"; then
    echo "  label printer: 127.0.0.1:9100 (simulated), labels kept in $run/etiquetas" >&2
else
    cat "$printer_log" >&2
    echo "The simulated label printer did not start (port 9100 taken?); labels will fail to print." >&2
fi

for _ in $(seq 1 100); do
    grep -q 'conveyors ready' "$conveyors_log" && break
    kill -0 "$conveyors" 2>/dev/null || break
    sleep 0.1
done
if grep -q 'conveyors ready' "$conveyors_log"; then
    sed 's/^/  /' "$conveyors_log" >&2
else
    cat "$conveyors_log" >&2
    echo "The simulated conveyors did not start (see above); lines 1, 3 and 4 run without them." >&2
fi

if [ -n "$plc" ]; then
    for _ in $(seq 1 600); do
        grep -q '^PLC:' "$plc_log" && break
        kill -0 "$plc" 2>/dev/null || break
        sleep 0.1
    done
    if grep -q '^PLC:' "$plc_log"; then
        sed 's/^/  /' "$plc_log" >&2
    else
        cat "$plc_log" >&2
        echo "The simulated PLC did not start; line 02 (Asuan) cannot read boxes." >&2
    fi
else
    echo "  Node.js is missing: no simulated PLC for line 02 (Asuan)." >&2
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display: the station runs offscreen (invisible). Stop it with Ctrl+C; see the README for pictures." >&2
    export QT_QPA_PLATFORM=offscreen
fi
./build/bin/korva-host "$@"
