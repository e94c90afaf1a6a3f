#!/usr/bin/env bash
# Builds the Debian package from an existing build folder (default: build) and checks it with lintian, which must
# report no error. The package lands in <build>/pacote.
#   bash scripts/package.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
out="$build/pacote"
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null 2>&1)
deb=$(ls "$out"/korva_*.deb)
echo "package: $deb"
# Its errors fail the check; its warnings are printed.
status=0
lintian --fail-on error --suppress-tags no-manual-page "$deb" >"$out/lintian.txt" 2>&1 || status=$?
grep -v 'running with root privileges' "$out/lintian.txt" || true
if [ "$status" -ne 0 ]; then
    echo "lintian: errors (see above)"
    exit 1
fi
echo "lintian: no errors"

# The installed layout works: installed under a scratch prefix, korva-host finds the module in lib/korva (it is
# still running after a few seconds, with its window offscreen, instead of ending on a module it cannot load).
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
"$prefix/bin/korva-db" init --demo --sqlite "$prefix/plant" >/dev/null
status=0
QT_QPA_PLATFORM=offscreen timeout 5 "$prefix/bin/korva-host" --sqlite "$prefix/plant" >"$prefix/host.log" 2>&1 || status=$?
if [ "$status" -ne 124 ]; then
    cat "$prefix/host.log"
    echo "installed korva-host ended ($status) instead of running"
    exit 1
fi
echo "installed: korva-host loads the module from $(ls -d "$prefix"/lib*/korva | sed "s|$prefix/||")"
