#!/bin/sh
# Cross-builds a Windows tree (Kolvane.dll and its tests) with the mingw-w64 toolchain.
# Usage: scripts/windows-build.sh [win32|win64, default win32] [extra cmake configure arguments]
# Environment: KOLVANE_WIN32_BUILD / KOLVANE_WIN64_BUILD (build folder, default build-win32 or
# build-win64), KOLVANE_LIBPNG_CACHE (where the libpng source goes), JOBS (parallel jobs,
# default nproc).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
arch=win32
case "${1:-}" in
win32 | win64) arch=$1 && shift ;;
esac
case $arch in
win32) build=${KOLVANE_WIN32_BUILD:-$root/build-win32} toolchain=toolchain-mingw32.cmake ;;
win64) build=${KOLVANE_WIN64_BUILD:-$root/build-win64} toolchain=toolchain-mingw64.cmake ;;
esac
jobs=${JOBS:-$(nproc)}

png_source=$("$root/scripts/fetch-libpng-source.sh" ${KOLVANE_LIBPNG_CACHE:+"$KOLVANE_LIBPNG_CACHE"})
cmake -S "$root" -B "$build" --toolchain "$root/cmake/$toolchain" \
    -DKOLVANE_LIBPNG_SOURCE_DIR="$png_source" "$@" >/dev/null
cmake --build "$build" --parallel "$jobs"
echo "windows-build: $build/vst/Kolvane.dll" >&2
