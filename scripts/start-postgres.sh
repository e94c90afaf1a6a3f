#!/usr/bin/env bash
# Starts the machine's PostgreSQL 15 cluster and makes sure the test role exists. Prints the variables the
# tests read. The test role's password is a throw-away value for a server that only listens on loopback.
set -euo pipefail

: "${KORVA_TEST_PGUSER:=korva_test}"
: "${KORVA_TEST_PGPASSWORD:=korva_test}"

if ! pg_lsclusters -h | grep -q '^15 *main'; then
    pg_createcluster 15 main >/dev/null
fi
if ! pg_lsclusters -h | grep -q '^15 *main .*online'; then
    pg_ctlcluster 15 main start
fi
for _ in $(seq 1 30); do
    pg_isready -q -h localhost && break
    sleep 1
done

su postgres -c "psql -v ON_ERROR_STOP=1 -qtA" <<SQL
DO \$\$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '${KORVA_TEST_PGUSER}') THEN
        CREATE ROLE ${KORVA_TEST_PGUSER} LOGIN SUPERUSER PASSWORD '${KORVA_TEST_PGPASSWORD}';
    END IF;
END
\$\$;
SQL
