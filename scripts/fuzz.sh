#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, coverage, AddressSanitizer and UndefinedBehaviorSanitizer)
# in build-fuzz/, refreshes the seed corpora and runs every target for a bounded time, all four
# at once. Fails on any crash, leak, hang or sanitizer report; prints executions per target.
# Usage: scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz
targets=(setchunk events dispatcher string2parameter)

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKOLVANE_FUZZ=ON -DKOLVANE_SANITIZE=fuzzer-no-link,address,undefined \
    -DKOLVANE_BUILD_BENCH=OFF -DKOLVANE_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
"$build/tests/fuzz/fuzz_seeds" tests/fuzz/corpus

max_len() { # a whole bank chunk is about 40 KB
    if [ "$1" = setchunk ]; then echo 65536; else echo 8192; fi
}

# -len_control=0: inputs may take the whole maximum length from the start, rather than a limit
# that libFuzzer raises slowly (after ten minutes it had reached a few hundred bytes, so long
# event lists and dispatcher sequences were never tried).
pids=()
for target in "${targets[@]}"; do
    # New inputs go to the working corpus in the build tree; the committed seeds stay small.
    mkdir -p "$build/corpus/$target" "$build/artifacts/$target"
    ASAN_OPTIONS=detect_leaks=1:malloc_context_size=8 UBSAN_OPTIONS=print_stacktrace=1 \
        "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=25 \
        -max_len="$(max_len "$target")" -len_control=0 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$target/" \
        "$build/corpus/$target" "tests/fuzz/corpus/$target" >"$build/fuzz-$target.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    log=$build/fuzz-$target.log
    if wait "${pids[$i]}"; then
        runs=$(grep -o 'number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
        echo "$target: $runs executions in ${seconds} s, no findings"
    else
        echo "$target: FAILED (log $log, inputs in $build/artifacts/$target/)"
        grep -E 'ERROR|runtime error|fuzz check failed|SUMMARY|Test unit written' "$log" | head -20
        status=1
    fi
done
exit $status
