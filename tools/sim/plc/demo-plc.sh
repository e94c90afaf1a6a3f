#!/usr/bin/env bash
# Starts the simulated PLC of the demo's Asuan line (line 02) on opc.tcp://127.0.0.1:48400 and points the demo's
# server name "Korva.Simulador.OPC" at it (station settings "korva"/"station", group [opcServers]). Commands go to
# a FIFO, one per line; runs until interrupted.
#
#   tools/sim/plc/demo-plc.sh [port]
#   plc="${XDG_RUNTIME_DIR:-/tmp}/korva-demo/plc"
#   echo "caixa 0000010010000020002CD018%20490g" > "$plc"   # a box: product 1001, pre-label 20002, 18 pieces
#   echo falha > "$plc"                                     # a reading without characters
#   echo pausa > "$plc"; echo continua > "$plc"             # hold back / go on presenting boxes
#   echo "reinicia 3000" > "$plc"                           # the PLC restarts, back after 3 s
#
# The station or build/bin/korva-opc (browse, read, write, watch) reach it by either name.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
port="${1:-48400}"
run="${XDG_RUNTIME_DIR:-/tmp}/korva-demo"
settings="${XDG_CONFIG_HOME:-$HOME/.config}/korva/station.ini"
mkdir -p "$run" "$(dirname "$settings")"

bash "$here/install.sh"

pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -f "$run/plc"
}
trap cleanup EXIT INT TERM

# Sets "key=value" in a group of the station's settings, keeping everything else.
set_setting() {
    local group="$1" key="$2" value="$3" tmp
    tmp="$(mktemp)"
    touch "$settings"
    awk -v group="[$group]" -v key="$key" -v value="$value" '
        /^\[/ { if (ingroup && !done) { print key "=" value; done = 1 } ingroup = ($0 == group) }
        ingroup && index($0, key "=") == 1 { if (!done) { print key "=" value; done = 1 } next }
        { print }
        END { if (!done) { if (!ingroup) print group; print key "=" value } }
    ' "$settings" >"$tmp"
    mv "$tmp" "$settings"
}

rm -f "$run/plc"
mkfifo "$run/plc"
# The FIFO stays open for writing so that each echo adds a command instead of ending the PLC's input.
exec 3<>"$run/plc"
node "$here/korva-sim-plc.js" --port "$port" <&3 >"$run/plc.out" &
pid=$!
for _ in $(seq 1 600); do
    grep -q PRONTO "$run/plc.out" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || { echo "the simulated PLC did not start" >&2; exit 1; }
    sleep 0.1
done
set_setting opcServers Korva.Simulador.OPC "opc.tcp://127.0.0.1:$port"

echo "PLC: opc.tcp://127.0.0.1:$port (Korva.Simulador.OPC), commands: $run/plc"
echo "server name written to $settings; Ctrl-C ends the PLC"
wait "$pid"
