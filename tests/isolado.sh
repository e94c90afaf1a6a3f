#!/usr/bin/env bash
# Runs one test program in a home of its own (settings, data, cache, runtime and temporary folders), made fresh for
# this run and removed after it, so that test programs can run side by side without seeing each other's files.
set -uo pipefail
home=$(mktemp -d "${TMPDIR:-/tmp}/korva-teste.XXXXXX")
chmod 700 "$home"
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/runtime" "$home/tmp"
chmod 700 "$home/runtime" # as a real runtime folder is: Qt warns about any other mode
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/runtime TMPDIR=$home/tmp
"$@"
status=$?
rm -rf "$home"
exit "$status"
