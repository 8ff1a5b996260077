#!/usr/bin/env bash
# Builds everything and passes every test: Linux suites, the strict-warnings build, sanitizer
# builds, both Windows modules under wine, real hosts (Ardour scans and renders the Linux
# module and renders the LV2 and VST 3 bundles, Qtractor scans the CLAP module, LMMS renders
# the 32-bit DLL). Installs missing packages first. Prints each step's time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
started=$(date +%s)
step_started=$started
timings=""

step() {
    end_step
    printf '\n=== %s ===\n' "$*"
    step_name=$*
    step_started=$(date +%s)
}

end_step() {
    if [ -n "${step_name:-}" ]; then
        timings+=$(printf '%5d s  %s' $(($(date +%s) - step_started)) "$step_name")$'\n'
    fi
}

run_ctest() { # build dir, extra ctest args
    local dir=$1
    shift
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$dir" --output-on-failure \
        -j"$jobs" "$@"
}

# Runs a command in the background with its output in a log, for `finish`.
background() { # log file, command...
    local log=$1
    shift
    "$@" >"$log" 2>&1 &
    background_pids+=($!)
    background_logs+=("$log")
}

# Waits for every background command; shows each log's end, or all of it on a failure.
finish() {
    local status=0 i
    for i in "${!background_pids[@]}"; do
        if wait "${background_pids[$i]}"; then
            tail -n 12 "${background_logs[$i]}"
        else
            cat "${background_logs[$i]}"
            echo "FAILED: see ${background_logs[$i]}"
            status=1
        fi
    done
    background_pids=()
    background_logs=()
    return $status
}

step "Linux build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
run_ctest build

step "Real hosts: Ardour scans and renders the module and renders the LV2 and VST 3 bundles, Qtractor scans the CLAP module"
bash scripts/host-scan.sh build/vst/Kolvane.so 1
bash scripts/host-scan.sh --clap build/clap/Kolvane.clap
bash scripts/ardour-render-check.sh build/vst/Kolvane.so build/vst/Kolvane.so \
    build/tools/kolvane-render/kolvane-render
bash scripts/ardour-render-check.sh --type LV2 build/lv2-bundles/Kolvane.lv2 \
    build/vst/Kolvane.so build/tools/kolvane-render/kolvane-render
bash scripts/ardour-render-check.sh --type VST3 build/vst3-bundles/Kolvane.vst3 \
    build/vst/Kolvane.so build/tools/kolvane-render/kolvane-render

step "Strict warnings (-Wshadow, -Wsign-conversion): everything builds"
cmake -S . -B build-strict -DKOLVANE_STRICT_WARNINGS=ON -DKOLVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build-strict -j"$jobs"

step "AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKOLVANE_SANITIZE=address,undefined \
    -DKOLVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan

# The two architectures build and run side by side (much of a wine run is waiting), each with
# half the jobs; LMMS renders the 32-bit DLL once its suite has passed.
step "Both Windows modules under wine, and a real Windows host"
background_pids=()
background_logs=()
mkdir -p build-hosts
half=$(((jobs + 1) / 2))
background build-hosts/windows-win32.log env JOBS=$half KOLVANE_LINUX_BUILD=build bash -c \
    'bash scripts/windows-tests.sh win32 && bash scripts/lmms-render-check.sh \
        build-win32/vst/Kolvane.dll build/vst/Kolvane.so build/tools/kolvane-render/kolvane-render'
background build-hosts/windows-win64.log env JOBS=$half KOLVANE_LINUX_BUILD=build \
    bash scripts/windows-tests.sh win64
finish

step "ThreadSanitizer: the editor window and a stress test of concurrent host calls"
bash scripts/tsan.sh

step "Fuzzing: chunks, event lists, dispatcher calls, parameter texts"
bash scripts/fuzz.sh 60

end_step
step_name=""
printf '\n=== Step times ===\n%s%5d s  in all\n' "$timings" $(($(date +%s) - started))
printf '\n=== All suites passed ===\n'
