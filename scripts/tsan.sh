#!/usr/bin/env bash
# Builds the ThreadSanitizer configuration in build-tsan/ and runs the stress test: one instance
# driven from four threads while two more create and destroy instances. Fails on any report.
# Usage: scripts/tsan.sh [seconds, default 10]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-tsan

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLVANE_SANITIZE=thread \
    -DKOLVANE_BUILD_BENCH=OFF -DKOLVANE_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target stress_test
status=0
KOLVANE_STRESS_SECONDS=${1:-10} ctest --test-dir "$build" -R '^robustness\.Stress$' \
    --output-on-failure --verbose >"$build/stress.log" 2>&1 || status=$?
grep -E 'stress, |WARNING: ThreadSanitizer|SUMMARY|tests passed|tests failed' "$build/stress.log"
[ "$status" -eq 0 ] || echo "stress test FAILED, full log in $build/stress.log"
exit "$status"
