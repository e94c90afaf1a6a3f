#!/usr/bin/env bash
# Every program the demo's scripts start from the build's bin folder is one the target korva-demo builds, so that a
# fresh clone's run-station.sh never starts a line without its simulator. The target's programs come from the build
# graph (a list CMake writes at generation), so nothing is built for this check.
set -euo pipefail

source_dir=$1
built=$2
scripts=("$source_dir/scripts/run-station.sh" "$source_dir"/tools/sim/*.sh "$source_dir"/tools/sim/plc/*.sh)

started=$(grep -ohE '(\$bin|build/bin)/korva-[a-z0-9-]+' "${scripts[@]}" | sed 's#.*/##' | LC_ALL=C sort -u)
if [ -z "$started" ]; then
    echo "FAIL: no program found in the demo's scripts; has the way they start programs changed?" >&2
    exit 1
fi
failures=0
for program in $started; do
    if grep -qx "$program" "$built"; then
        echo "PASS: $program is built by korva-demo"
    else
        echo "FAIL: the demo's scripts start $program, which korva-demo does not build" >&2
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ]
