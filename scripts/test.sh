#!/usr/bin/env bash
# Installs what is missing, builds, starts the PostgreSQL test server and runs every test on SQLite and
# PostgreSQL, in a build with the address and undefined-behaviour sanitizers; then the threaded tests under the
# thread sanitizer and a bounded run of every fuzz target.
# Test programs run side by side (each in a home, databases and ports of its own); objects go through ccache, so a
# later run on the same machine recompiles only what changed.
# KORVA_SKIP_SANITIZERS=1: one plain build and its tests only (quicker, for a developer's loop).
# KORVA_TEST_JOBS: how many test programs run at once (default: twice the cores; they mostly wait on sockets,
# devices and the database).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/start-postgres.sh

export KORVA_TEST_PGHOST=localhost KORVA_TEST_PGPORT=5432
export KORVA_TEST_PGUSER=korva_test KORVA_TEST_PGPASSWORD=korva_test
export KORVA_REQUIRE_POSTGRES=1
export QT_QPA_PLATFORM=offscreen

jobs=$(nproc)
test_jobs=${KORVA_TEST_JOBS:-$((2 * jobs))}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
# Line tables are enough for the sanitizers' reports, and keep the objects and links small.
debug_info=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)

stage() { echo "== $* ($(date +%T)) =="; }

run_suite() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
    ctest --test-dir "$dir" --output-on-failure -j"$test_jobs"
}

if [ "${KORVA_SKIP_SANITIZERS:-0}" = 1 ]; then
    stage "build and tests"
    run_suite build-test -DCMAKE_BUILD_TYPE=Debug
    exit 0
fi

stage "build and tests (address + undefined sanitizers)"
# Qt and the system libraries are not instrumented: leaks inside them are not ours to report.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DKORVA_SANITIZE=ON "${debug_info[@]}"

stage "threaded tests (thread sanitizer)"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVA_TSAN=ON "${debug_info[@]}" >/dev/null
mapfile -t threaded < <(ctest --test-dir build-tsan -L threads -N | sed -n 's/^ *Test *#[0-9]*: *//p')
cmake --build build-tsan -j"$jobs" --target "${threaded[@]}"
TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1 die_after_fork=0" \
    ctest --test-dir build-tsan -L threads --output-on-failure -j"$test_jobs"

stage "fuzzing the device and conveyor texts, the weight interpreter, the label format models, the framer, the small parsers and the settings (libFuzzer, bounded)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKORVA_FUZZ=ON -DKORVA_FUZZ_SECONDS=30 >/dev/null
cmake --build build-fuzz -j"$jobs" --target korva_fuzz_targets
# Each fuzz run keeps one core busy for its whole time: one a core.
ctest --test-dir build-fuzz -R '^fuzz_' --output-on-failure -j"$jobs"
# What each bounded run did: libFuzzer's count of executions, from the test log.
fuzz_log=build-fuzz/Testing/Temporary/LastTest.log
if [ -f "$fuzz_log" ]; then
    awk '/^[0-9]+\/[0-9]+ Testing: /{target=$3} /^Done [0-9]+ runs/{print "  " target ": " $0}' "$fuzz_log"
fi
stage "done"
