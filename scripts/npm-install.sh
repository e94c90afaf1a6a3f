#!/usr/bin/env bash
# Installs the node packages of each folder given (pinned by its package-lock.json) from the npm registry when they
# are missing or the lock file changed since: the simulated PLC's node-opcua (tools/sim/plc), the browser test's
# puppeteer-core (tests/painel/navegador), which drives the system's Chromium and downloads no browser, and the
# label pictures' independent renderer zpl-renderer-js (tests/zpl/referencia). Needs node and npm:
# scripts/install-deps.sh installs both.
#   bash scripts/npm-install.sh <folder>...
set -euo pipefail

for folder in "$@"; do
    (
        cd "$folder"
        stamp=node_modules/.korva-package-lock.json
        if [ -f "$stamp" ] && cmp -s package-lock.json "$stamp"; then
            exit 0
        fi
        npm ci --no-audit --no-fund --loglevel=error
        cp package-lock.json "$stamp"
    )
done
