#!/usr/bin/env bash
# Starts the simulated conveyors of the demo's TCP lines: the Aplipack conveyor of line 1 listens on 127.0.0.1:9101
# (the station connects to it); the Torfresma conveyor of line 3 and the WR Automação conveyor of line 4 connect to
# the station's ports 9103 and 9104 (and keep trying while the station is not running that line). Each reads its
# commands from a FIFO and writes what happens, the station's answers included, to a log. Runs until interrupted.
#
#   tools/sim/demo-esteiras.sh [build/bin]
#   echo "caixa 0010004 1003 12 12.45" > "${XDG_RUNTIME_DIR:-/tmp}/korva-demo/aplipack"    # line 1: pre-label 0010004
#   echo "caixa 1005 30004 12 10.4" > "${XDG_RUNTIME_DIR:-/tmp}/korva-demo/torfresma"      # line 3: pre-label 30004
#   echo "falha 3" > "${XDG_RUNTIME_DIR:-/tmp}/korva-demo/torfresma"                       # "ERRO3"
#   tail -f "${XDG_RUNTIME_DIR:-/tmp}/korva-demo/torfresma.log"                            # the answers
set -euo pipefail

bin="${1:-$(dirname "$0")/../../build/bin}"
run="${XDG_RUNTIME_DIR:-/tmp}/korva-demo"
mkdir -p "$run"
source "$(dirname "$0")/demo-programas.sh"
require_programs "$bin" korva-sim-aplipack korva-sim-torfresma korva-sim-wr

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -f "$run/aplipack" "$run/torfresma" "$run/wr"
}
trap cleanup EXIT INT TERM

rm -f "$run/aplipack" "$run/torfresma" "$run/wr"
mkfifo "$run/aplipack" "$run/torfresma" "$run/wr"
# The FIFOs stay open for writing so that each echo adds a command instead of ending the simulator's input.
exec 3<>"$run/aplipack" 4<>"$run/torfresma" 5<>"$run/wr"
"$bin/korva-sim-aplipack" --porta 9101 <&3 >"$run/aplipack.log" 2>&1 &
pids+=($!)
"$bin/korva-sim-torfresma" --porta 9103 <&4 >"$run/torfresma.log" 2>&1 &
pids+=($!)
"$bin/korva-sim-wr" --porta 9104 <&5 >"$run/wr.log" 2>&1 &
pids+=($!)

for log in aplipack torfresma wr; do
    for _ in $(seq 1 50); do
        grep -q '^PRONTO' "$run/$log.log" 2>/dev/null && break
        sleep 0.1
    done
    if ! grep -q '^PRONTO' "$run/$log.log" 2>/dev/null; then
        echo "the $log conveyor did not start (see $run/$log.log)" >&2
        exit 1
    fi
done

echo "Aplipack (line 1):     listens on 127.0.0.1:9101, commands: $run/aplipack, log: $run/aplipack.log"
echo "Torfresma (line 3):    connects to 127.0.0.1:9103, commands: $run/torfresma, log: $run/torfresma.log"
echo "WR Automação (line 4): connects to 127.0.0.1:9104, commands: $run/wr, log: $run/wr.log"
echo "conveyors ready; Ctrl-C ends them"
wait
