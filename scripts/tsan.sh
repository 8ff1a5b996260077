#!/usr/bin/env bash
# Builds the ThreadSanitizer configuration in build-tsan/ and runs everything that shares data
# across threads: the stress test (one instance driven from four threads while more are
# created and destroyed), the X11 editor window (opened, closed and painting without stateLock
# while host threads change values and dimming, or hold the lock), the editor core, the drift
# generator, the lock, bank loads beside a rendering thread, the LV2 UI (gestures from the
# editor's thread to the host's idle calls), LV2 restores and program selections beside a
# running instance, the CLAP editor (gestures from the editor's thread to the host's audio
# thread and flush requests), and the VST 3 editor (gestures on the host's run loop while an
# audio thread processes the edits passed on to it). Fails on any report.
# Usage: scripts/tsan.sh [stress seconds, default 10]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-tsan

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLVANE_SANITIZE=thread \
    -DKOLVANE_BUILD_BENCH=OFF -DKOLVANE_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target stress_test window_tests editor_core_tests \
    engine_tests lock_tests module_tests lv2_tests lv2_ui_tests kolvane_lv2 clap_editor_tests \
    KolvaneClap vst3_editor_tests kolvane_vst3
status=0
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}"
KOLVANE_STRESS_SECONDS=${1:-10} xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$build" -R '^robustness\.Stress$|^x11\.|Concurrency|DriftGenerator|RecursiveLock|ChunkLoad|AudioPath|^lv2\.ui\.|^clap\.editor\.|^vst3\..*Vst3Editor' \
    --output-on-failure --verbose >"$build/tsan.log" 2>&1 || status=$?
grep -E 'stress, |WARNING: ThreadSanitizer|SUMMARY|tests passed|tests failed' "$build/tsan.log"
[ "$status" -eq 0 ] || echo "ThreadSanitizer run FAILED, full log in $build/tsan.log"
exit "$status"
