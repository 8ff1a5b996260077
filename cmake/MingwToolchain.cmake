# The part both mingw-w64 toolchain files share; each sets KOLVANE_MINGW_TRIPLET and
# KOLVANE_WINE first. Programs built with it run under wine.

set(CMAKE_SYSTEM_NAME Windows)

# The -posix variants: the default win32 thread model has no std::mutex or std::thread, which
# GoogleTest needs. Objects of the two variants must never meet in one link.
set(CMAKE_C_COMPILER ${KOLVANE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KOLVANE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KOLVANE_MINGW_TRIPLET}-windres)

# Headers and libraries of the target (zlib among them) live here.
set(KOLVANE_MINGW_ROOT /usr/${KOLVANE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${KOLVANE_MINGW_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# add_test(COMMAND <target>) runs the Windows program through wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${KOLVANE_WINE})
