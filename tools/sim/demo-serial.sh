#!/usr/bin/env bash
# Wires a simulated scale and barcode reader to the station's serial ports through two socat pseudo-terminal
# pairs: COM1 is the scale, COM2 the reader (port-alias setting "korva"/"station", group "ports"). The scale
# sends "<STX>S 012345<ETX>" (12.345 kg, stable) every 100 ms; a line written to the reader's FIFO is sent as a
# barcode followed by CR LF. Runs until interrupted.
#
#   tools/sim/demo-serial.sh [build/bin]
#   echo 0000010020000050002R1012% > "${XDG_RUNTIME_DIR:-/tmp}/korva-demo/leitor"   # a box: product 1002, pre-label 50002
#   echo "peso 7.5" > "${XDG_RUNTIME_DIR:-/tmp}/korva-demo/balanca"                  # the scale's weight
set -euo pipefail

bin="${1:-$(dirname "$0")/../../build/bin}"
run="${XDG_RUNTIME_DIR:-/tmp}/korva-demo"
settings="${XDG_CONFIG_HOME:-$HOME/.config}/korva/station.ini"
mkdir -p "$run" "$(dirname "$settings")"
source "$(dirname "$0")/demo-programas.sh"
require_programs "$bin" korva-sim-balanca korva-sim-leitor

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -f "$run/leitor" "$run/balanca"
}
trap cleanup EXIT INT TERM

# Starts a socat pair; its two ends are then listed in the pair's log.
start_pair() {
    local log="$run/socat-$1.log"
    socat -d -d pty,raw,echo=0 pty,raw,echo=0 2>"$log" </dev/null >/dev/null &
    pids+=($!)
    for _ in $(seq 1 50); do
        grep -q 'starting data transfer loop' "$log" && return 0
        sleep 0.1
    done
    echo "socat gave no pseudo-terminal pair (see $log)" >&2
    exit 1
}

ends() {
    grep -o 'PTY is [^ ]*' "$run/socat-$1.log" | cut -d' ' -f3 | tr '\n' ' '
}

# Sets "COMn=device" in the [ports] group of the station's settings, keeping everything else.
alias_port() {
    local port="$1" device="$2" tmp
    tmp="$(mktemp)"
    touch "$settings"
    awk -v key="$port" -v value="$device" '
        /^\[/ { if (inports && !done) { print key "=" value; done = 1 } inports = ($0 == "[ports]") }
        inports && index($0, key "=") == 1 { if (!done) { print key "=" value; done = 1 } next }
        { print }
        END { if (!done) { if (!inports) print "[ports]"; print key "=" value } }
    ' "$settings" >"$tmp"
    mv "$tmp" "$settings"
}

start_pair balanca
start_pair leitor
read -r scale_station scale_device <<<"$(ends balanca)"
read -r reader_station reader_device <<<"$(ends leitor)"
alias_port COM1 "$scale_station"
alias_port COM2 "$reader_station"

rm -f "$run/leitor" "$run/balanca"
mkfifo "$run/leitor" "$run/balanca"
# The FIFOs stay open for writing so that each echo adds a line instead of ending the simulator's input.
exec 3<>"$run/balanca" 4<>"$run/leitor"
"$bin/korva-sim-balanca" --serial "$scale_device" <&3 &
pids+=($!)
"$bin/korva-sim-leitor" --serial "$reader_device" <&4 &
pids+=($!)

echo "scale:  COM1 = $scale_station (simulator on $scale_device), commands: $run/balanca"
echo "reader: COM2 = $reader_station (simulator on $reader_device), barcodes: $run/leitor"
echo "aliases written to $settings; Ctrl-C ends the simulators"
wait
