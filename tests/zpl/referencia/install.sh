#!/usr/bin/env bash
# Installs the independent ZPL renderer the label pictures are checked against (zpl-renderer-js, pinned by
# package-lock.json) from the npm registry when it is missing or the lock file changed since. Needs node and npm:
# scripts/install-deps.sh installs both.
set -euo pipefail
cd "$(dirname "$0")"

stamp=node_modules/.korva-package-lock.json
if [ -f "$stamp" ] && cmp -s package-lock.json "$stamp"; then
    exit 0
fi
npm ci --no-audit --no-fund --loglevel=error
cp package-lock.json "$stamp"
