#!/usr/bin/env bash
# A PostgreSQL 15 primary and its streaming standby on loopback, for showing that the stations follow a failover:
# the primary listens on 127.0.0.1 and the standby on 127.0.0.2, both on one free port, each cluster in a folder of
# its own under the given folder. Replication goes over their Unix sockets; the station's role logs in over TCP
# with the password of KORVA_DB_PASSWORD. Run as root, the clusters run as the postgres user (PostgreSQL refuses
# root).
#
#   tools/sim/pg-standby.sh cria PASTA [--sincrono] [--usuario NOME]   # prints the stations' --host and --port
#   tools/sim/pg-standby.sh failover PASTA [SEGUNDOS] [--imediato]       # stops the primary, promotes the standby
#   tools/sim/pg-standby.sh remove PASTA                                 # stops both and removes the folder
#
# --sincrono: the primary waits for the standby to have each commit (synchronous_standby_names); --imediato stops
# the primary as a crash would (no shutdown checkpoint, nothing more sent to the standby).
set -euo pipefail

bin=/usr/lib/postgresql/15/bin
uso() {
    sed -n '8,10p' "$0" | sed 's/^# *//' >&2
    exit 2
}
[ $# -ge 2 ] || uso
comando=$1
pasta=$2
shift 2

como_postgres() {
    if [ "$(id -u)" = 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

porta_livre() {
    local porta
    for _ in $(seq 1 200); do
        porta=$((20000 + RANDOM % 20000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$porta") 2>/dev/null && ! (exec 3<>"/dev/tcp/127.0.0.2/$porta") 2>/dev/null; then
            echo "$porta"
            return 0
        fi
    done
    echo "no free port" >&2
    return 1
}

case "$comando" in
cria)
    sincrono=0
    usuario=korva_test
    while [ $# -gt 0 ]; do
        case "$1" in
        --sincrono) sincrono=1 ;;
        --usuario)
            [ $# -ge 2 ] || uso
            usuario=$2
            shift
            ;;
        *) uso ;;
        esac
        shift
    done
    [ -x "$bin/initdb" ] || { echo "PostgreSQL 15's programs are not in $bin" >&2; exit 1; }
    [ -n "${KORVA_DB_PASSWORD:-}" ] || { echo "give the station role's password in KORVA_DB_PASSWORD" >&2; exit 2; }
    [[ "$usuario" =~ ^[a-z_][a-z0-9_]*$ ]] || { echo "--usuario takes a role name (a-z, 0-9, _)" >&2; exit 2; }
    [ ! -e "$pasta/primario" ] || { echo "$pasta already holds clusters (pg-standby.sh remove $pasta)" >&2; exit 1; }
    mkdir -p "$pasta"
    pasta=$(cd "$pasta" && pwd)
    [ "$(id -u)" != 0 ] || chown postgres: "$pasta"
    porta=$(porta_livre)
    como_postgres mkdir -p "$pasta/sock-primario" "$pasta/sock-standby"
    como_postgres "$bin/initdb" -D "$pasta/primario" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
        >"$pasta/initdb.log"
    {
        echo "listen_addresses = '127.0.0.1'"
        echo "port = $porta"
        echo "unix_socket_directories = '$pasta/sock-primario'"
        echo "wal_level = replica"
        echo "fsync = on"
    } | como_postgres tee -a "$pasta/primario/postgresql.conf" >/dev/null
    como_postgres "$bin/pg_ctl" -D "$pasta/primario" -l "$pasta/primario.log" -w start >/dev/null
    psql() {
        como_postgres "$bin/psql" -h "$pasta/sock-primario" -p "$porta" \
            -U postgres -d postgres -v ON_ERROR_STOP=1 -qtA >/dev/null
    }
    # The password reaches psql through the environment (runuser keeps it), never a command line, and psql quotes it.
    psql <<SQL
\\getenv senha KORVA_DB_PASSWORD
CREATE ROLE $usuario LOGIN SUPERUSER PASSWORD :'senha';
SQL
    como_postgres "$bin/pg_basebackup" -D "$pasta/standby" -X stream -R \
        -d "host=$pasta/sock-primario port=$porta user=postgres application_name=standby"
    {
        echo "listen_addresses = '127.0.0.2'"
        echo "unix_socket_directories = '$pasta/sock-standby'"
        # Promoted, it has no standby of its own to wait for.
        echo "synchronous_standby_names = ''"
    } | como_postgres tee -a "$pasta/standby/postgresql.conf" >/dev/null
    como_postgres "$bin/pg_ctl" -D "$pasta/standby" -l "$pasta/standby.log" -w start >/dev/null
    if [ "$sincrono" = 1 ]; then
        # Only once the standby streams: a commit on the primary then waits until the standby has it.
        psql <<SQL
ALTER SYSTEM SET synchronous_standby_names = 'standby';
SELECT pg_reload_conf();
SQL
    fi
    echo "$porta" >"$pasta/porta"
    echo "PRIMARIO 127.0.0.1 $porta"
    echo "STANDBY 127.0.0.2 $porta"
    echo "stations: --postgres --host 127.0.0.1,127.0.0.2 --port $porta --user $usuario"
    ;;
failover)
    segundos=0
    modo=fast
    while [ $# -gt 0 ]; do
        case "$1" in
        --imediato) modo=immediate ;;
        [0-9]*) segundos=$1 ;;
        *) uso ;;
        esac
        shift
    done
    [ -d "$pasta/standby" ] || { echo "$pasta holds no standby (pg-standby.sh cria $pasta)" >&2; exit 1; }
    como_postgres "$bin/pg_ctl" -D "$pasta/primario" -m "$modo" -w stop >/dev/null
    echo "PRIMARIO parado ($modo)"
    sleep "$segundos"
    como_postgres "$bin/pg_ctl" -D "$pasta/standby" -w promote >/dev/null
    echo "STANDBY promovido"
    ;;
remove)
    for cluster in primario standby; do
        if [ -f "$pasta/$cluster/postmaster.pid" ]; then
            como_postgres "$bin/pg_ctl" -D "$pasta/$cluster" -m immediate -w stop >/dev/null 2>&1 || true
        fi
    done
    if [ -f "$pasta/porta" ] || [ -d "$pasta/primario" ]; then
        rm -rf "$pasta"
    fi
    ;;
*) uso ;;
esac
