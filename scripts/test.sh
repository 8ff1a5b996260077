#!/usr/bin/env bash
# Builds everything and passes every test: Linux suites, the strict-warnings build, sanitizer
# builds, the Windows module under wine, the host's plug-in scan. Installs missing packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

step() { printf '\n=== %s ===\n' "$*"; }

run_ctest() { # build dir, extra ctest args
    local dir=$1
    shift
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$dir" --output-on-failure \
        -j"$jobs" "$@"
}

step "Linux build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
run_ctest build

step "A real host scans the module"
bash scripts/host-scan.sh build/vst/Kolvane.so 1

step "Strict warnings (-Wshadow, -Wsign-conversion): everything builds"
cmake -S . -B build-strict -DKOLVANE_STRICT_WARNINGS=ON -DKOLVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build-strict -j"$jobs"

step "AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKOLVANE_SANITIZE=address,undefined \
    -DKOLVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan

step "Windows module under wine"
KOLVANE_LINUX_BUILD=build bash scripts/windows-tests.sh

step "ThreadSanitizer: the editor window and a stress test of concurrent host calls"
bash scripts/tsan.sh

step "Fuzzing: chunks, event lists, dispatcher calls, parameter texts"
bash scripts/fuzz.sh 60

step "All suites passed"
