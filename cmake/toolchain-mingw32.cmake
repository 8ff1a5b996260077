# Cross-build for 32-bit Windows with mingw-w64; programs built here run under wine.

set(CMAKE_SYSTEM_PROCESSOR i686)
set(KOLVANE_MINGW_TRIPLET i686-w64-mingw32)
set(KOLVANE_WINE wine)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
