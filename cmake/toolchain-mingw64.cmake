# Cross-build for 64-bit Windows with mingw-w64; programs built here run under wine64.

set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KOLVANE_MINGW_TRIPLET x86_64-w64-mingw32)
# Debian keeps the 64-bit loader out of PATH; the plain wine command would pick the 32-bit one.
if(EXISTS /usr/lib/wine/wine64)
    set(KOLVANE_WINE /usr/lib/wine/wine64)
else()
    set(KOLVANE_WINE wine64)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
