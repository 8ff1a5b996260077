#!/bin/sh
# Cross-builds the 32-bit Windows tree (Kolvane.dll and its tests) with the mingw toolchain.
# Usage: scripts/windows-build.sh [extra cmake configure arguments]
# Environment: KOLVANE_WIN32_BUILD (build folder, default build-win32), KOLVANE_LIBPNG_CACHE
# (where the libpng source goes), JOBS (parallel jobs, default nproc).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KOLVANE_WIN32_BUILD:-$root/build-win32}
jobs=${JOBS:-$(nproc)}

png_source=$("$root/scripts/fetch-libpng-source.sh" ${KOLVANE_LIBPNG_CACHE:+"$KOLVANE_LIBPNG_CACHE"})
cmake -S "$root" -B "$build" --toolchain "$root/cmake/toolchain-mingw32.cmake" \
    -DKOLVANE_LIBPNG_SOURCE_DIR="$png_source" "$@" >/dev/null
cmake --build "$build" --parallel "$jobs"
echo "windows-build: $build/vst/Kolvane.dll" >&2
