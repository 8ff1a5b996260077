#!/bin/sh
# Builds a Windows tree (32-bit or 64-bit) with the mingw-w64 toolchain and runs its tests under
# wine, all in one virtual X display. Exits non-zero on any failure and ends with ctest's
# summary line.
# Usage: scripts/windows-tests.sh [win32|win64, default win32] [extra ctest arguments]
# Environment: KOLVANE_WIN32_BUILD / KOLVANE_WIN64_BUILD (build folder, default build-win32 or
# build-win64 in the repository), KOLVANE_LINUX_BUILD (a plain Linux build to render the
# reference with, without sanitizers; default linux-reference in the Windows build folder),
# KOLVANE_LIBPNG_CACHE (where the libpng source goes), JOBS (parallel build jobs, default
# nproc), KOLVANE_WINE_TEST_JOBS (tests run at once, default JOBS but at least 8),
# KOLVANE_TEST_TIMEOUT (seconds for the whole wine run, default 900).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
arch=win32
case "${1:-}" in
win32 | win64) arch=$1 && shift ;;
esac
case $arch in
win32) build=${KOLVANE_WIN32_BUILD:-$root/build-win32} wine=wine ;;
win64) build=${KOLVANE_WIN64_BUILD:-$root/build-win64} wine=wine64 ;;
esac
# Debian keeps the 64-bit loader out of PATH.
if [ $wine = wine64 ] && ! command -v wine64 >/dev/null && [ -x /usr/lib/wine/wine64 ]; then
    wine=/usr/lib/wine/wine64
fi
linux_build=${KOLVANE_LINUX_BUILD:-$build/linux-reference}
jobs=${JOBS:-$(nproc)}
# A wine test mostly waits: one alone takes about 2.5 s to start and end, eight at once take
# no longer. So at least eight run at once, even on a machine with fewer cores.
test_jobs=${KOLVANE_WINE_TEST_JOBS:-$((jobs > 8 ? jobs : 8))}

log() { echo "windows-tests ($arch): $*" >&2; }

# Inside the display: a private prefix of the architecture that never shows a crash dialog,
# then ctest.
run_tests() {
    export WINEPREFIX="$build/wine-prefix" WINEARCH=$arch WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$WINEPREFIX/.kolvane-ready" ]; then
        log "creating the wine prefix $WINEPREFIX"
        "$wine" wineboot -i
        "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
        wineserver -w
        touch "$WINEPREFIX/.kolvane-ready"
    fi
    # Shown as it runs, so that a run cut short by the timeout still shows how far it got.
    { rc=0; ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$test_jobs" "$@" 2>&1 || rc=$?
      echo $rc >"$build/ctest.status"; } | tee "$build/ctest.log"
    wineserver -k || true
    return "$(cat "$build/ctest.status")"
}

if [ "${1:-}" = "--inside-display" ]; then
    shift
    run_tests "$@"
    exit $?
fi

start=$(date +%s)
mkdir -p "$build"
rm -f "$build/ctest.log" "$build/ctest.status"
# The Linux module renders the same scenario for comparison with the Windows render. Both
# architectures may share one Linux build: they configure and build it one at a time.
mkdir -p "$linux_build"
exec 8>"$linux_build/.kolvane-reference.lock"
flock 8
if [ ! -f "$linux_build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$linux_build" -DKOLVANE_BUILD_BENCH=OFF -DKOLVANE_BUILD_TOOLS=OFF >/dev/null
fi
cmake --build "$linux_build" --target kolvane_render_compare --parallel "$jobs"
exec 8>&-

sh "$root/scripts/windows-build.sh" "$arch" \
    -DKOLVANE_LINUX_RENDER_COMPARE="$linux_build/tests/win32/kolvane_render_compare"
log "built in $(($(date +%s) - start)) s"

rc=0
timeout "${KOLVANE_TEST_TIMEOUT:-900}" \
    xvfb-run -a -s "-screen 0 1024x768x24" sh "$0" "$arch" --inside-display "$@" || rc=$?
if [ $rc -eq 124 ]; then
    log "the wine run timed out"
    WINEPREFIX="$build/wine-prefix" wineserver -k || true
fi
grep -E 'tests passed|tests failed' "$build/ctest.log" | tail -n 1 || log "ctest printed no summary"
log "finished in $(($(date +%s) - start)) s with status $rc"
exit $rc
