# GoogleTest for the Windows tests: Debian's googletest source cross-built once with the -posix
# toolchain into a cache folder outside the build tree, at configure time, so that
# find_package(GTest) finds it like any installed package.

set(KOLVANE_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest source (Debian's googletest)")
file(STRINGS ${KOLVANE_GTEST_SOURCE_DIR}/CMakeLists.txt gtest_version_line
     REGEX "set\\(GOOGLETEST_VERSION")
string(REGEX MATCH "[0-9.]+" gtest_version "${gtest_version_line}")
if(DEFINED ENV{XDG_CACHE_HOME})
    set(gtest_cache_root $ENV{XDG_CACHE_HOME})
else()
    set(gtest_cache_root $ENV{HOME}/.cache)
endif()
set(KOLVANE_GTEST_MINGW_DIR ${gtest_cache_root}/kolvane/gtest-${gtest_version}-${KOLVANE_MINGW_TRIPLET}
    CACHE PATH "Install folder of GoogleTest built for this Windows target")

# Runs cmake with the given arguments and stops the configuration when it fails.
function(kolvane_gtest_step)
    execute_process(COMMAND ${CMAKE_COMMAND} ${ARGN} RESULT_VARIABLE result OUTPUT_QUIET)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Building GoogleTest for Windows failed: cmake ${ARGN}")
    endif()
endfunction()

if(NOT EXISTS ${KOLVANE_GTEST_MINGW_DIR}/lib/cmake/GTest/GTestConfig.cmake)
    set(gtest_build ${CMAKE_BINARY_DIR}/gtest-mingw-build)
    # Installed beside the cache folder and renamed into place, so that a configuration running
    # at the same time never sees half an installation.
    string(RANDOM LENGTH 8 gtest_suffix)
    set(gtest_staging ${KOLVANE_GTEST_MINGW_DIR}.${gtest_suffix})
    message(STATUS "Building GoogleTest ${gtest_version} for Windows into ${KOLVANE_GTEST_MINGW_DIR}")
    kolvane_gtest_step(-S ${KOLVANE_GTEST_SOURCE_DIR} -B ${gtest_build}
                       -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
                       -Dgtest_disable_pthreads=ON -DCMAKE_INSTALL_PREFIX=${gtest_staging})
    kolvane_gtest_step(--build ${gtest_build} --parallel)
    kolvane_gtest_step(--install ${gtest_build})
    file(RENAME ${gtest_staging} ${KOLVANE_GTEST_MINGW_DIR} RESULT rename_result)
    file(REMOVE_RECURSE ${gtest_staging} ${gtest_build})
endif()
set(GTest_DIR ${KOLVANE_GTEST_MINGW_DIR}/lib/cmake/GTest CACHE PATH "" FORCE)
