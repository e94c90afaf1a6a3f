#!/usr/bin/env bash
# A line whose database primary fails over to its synchronous standby mid-run: the station finds the promoted
# standby through its host list, and the plant's rows on it hold every box fed once.
set -euo pipefail

source_dir=$1
linha=$2
db=$3
pasta=$(mktemp -d)
chmod 755 "$pasta"
trap 'bash "$source_dir/tools/sim/pg-standby.sh" remove "$pasta/clusters"; rm -rf "$pasta"' EXIT
export KORVA_DB_PASSWORD=korva_failover_test

saida=$(bash "$source_dir/tools/sim/pg-standby.sh" cria "$pasta/clusters" --sincrono --usuario korva_failover)
porta=$(cat "$pasta/clusters/porta")
hosts="--postgres --host 127.0.0.1,127.0.0.2 --port $porta --dbname korva --user korva_failover"
PGPASSWORD=$KORVA_DB_PASSWORD psql -h 127.0.0.1 -p "$porta" -U korva_failover -d postgres -qc "CREATE DATABASE korva"
# shellcheck disable=SC2086
"$db" init --demo $hosts >/dev/null
export XDG_CONFIG_HOME=$pasta/config XDG_RUNTIME_DIR=$pasta
# shellcheck disable=SC2086
json=$("$linha" $hosts --linha 1 --caixas 10 --criar-pre-etiquetas --sem-etiqueta --json \
    --falha failover --standby "$pasta/clusters" --falha-apos 4 --falha-segundos 1 2>"$pasta/linha.log") || {
    cat "$pasta/linha.log" >&2
    echo "FAIL: korva-linha ended with an error" >&2
    exit 1
}
echo "$saida"
echo "$json"
falhas=0
for esperado in '"boxes":10' '"recorded":10' '"sent":10' '"without_row":0' '"recorded_twice":0' '"boxes_added":10' \
    '"kind":"failover"'; do
    if grep -qF "$esperado" <<<"$json"; then
        echo "PASS: $esperado"
    else
        echo "FAIL: expected $esperado" >&2
        falhas=$((falhas + 1))
    fi
done
# The rows are on the promoted standby, which now takes writes.
contagem=$(PGPASSWORD=$KORVA_DB_PASSWORD psql -h 127.0.0.2 -p "$porta" -U korva_failover -d korva -tAc \
    "SELECT pg_is_in_recovery(), count(*) FROM korva_pcp.lote_entrada")
echo "standby: $contagem"
[[ "$contagem" == f\|* ]] || { echo "FAIL: the standby was not promoted" >&2; falhas=$((falhas + 1)); }
if [ "$falhas" -ne 0 ]; then
    # What the refused boxes said, and what the runner logged.
    PGPASSWORD=$KORVA_DB_PASSWORD psql -h 127.0.0.2 -p "$porta" -U korva_failover -d korva -tAc \
        "SELECT mensagem_erro FROM korva_pcp.producao_automatica WHERE mensagem_erro <> 'Gerado Lote Entrada' AND data_criacao > now() - interval '10 minutes'" >&2 || true
    tail -n 40 "$pasta/linha.log" >&2
fi
[ "$falhas" -eq 0 ]
