#!/usr/bin/env bash
# Installs the browser test's node packages (puppeteer-core, pinned by package-lock.json; it drives the system's
# Chromium and downloads no browser) from the npm registry when they are missing or the lock file changed since.
# Needs node and npm: scripts/install-deps.sh installs both.
set -euo pipefail
cd "$(dirname "$0")"

stamp=node_modules/.korva-package-lock.json
if [ -f "$stamp" ] && cmp -s package-lock.json "$stamp"; then
    exit 0
fi
npm ci --no-audit --no-fund --loglevel=error
cp package-lock.json "$stamp"
