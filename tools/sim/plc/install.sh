#!/usr/bin/env bash
# Installs the simulated PLC's node packages (node-opcua, pinned by package-lock.json) from the npm registry when they
# are missing or the lock file changed since. Needs node and npm: scripts/install-deps.sh installs both.
set -euo pipefail
here=$(dirname "$0")
exec bash "$here/../../../scripts/npm-install.sh" "$here"
