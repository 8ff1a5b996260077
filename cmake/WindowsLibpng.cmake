# libpng for the Windows module: Debian's patched libpng 1.6 source (fetched outside the
# repository by scripts/fetch-libpng-source.sh), built static with the cross toolchain.
# Defines the imported target png16, which carries zlib in its interface.

set(KOLVANE_LIBPNG_SOURCE_DIR "" CACHE PATH
    "Patched libpng 1.6 source tree, as printed by scripts/fetch-libpng-source.sh")
if(NOT EXISTS "${KOLVANE_LIBPNG_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "KOLVANE_LIBPNG_SOURCE_DIR must name the libpng source tree that "
                        "scripts/fetch-libpng-source.sh prints")
endif()

# The static zlib is named explicitly: libpng's own find_package(ZLIB) would take the import
# library, and the module would then need zlib1.dll beside it.
set(KOLVANE_MINGW_ZLIB ${KOLVANE_MINGW_ROOT}/lib/libz.a)
set(KOLVANE_MINGW_ZLIB_INCLUDE ${KOLVANE_MINGW_ROOT}/include)

include(ExternalProject)
set(KOLVANE_LIBPNG_DIR ${CMAKE_BINARY_DIR}/libpng)
ExternalProject_Add(libpng_ext
    SOURCE_DIR ${KOLVANE_LIBPNG_SOURCE_DIR}
    INSTALL_DIR ${KOLVANE_LIBPNG_DIR}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
               -DCMAKE_BUILD_TYPE=Release
               -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
               -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
               -DPNG_HARDWARE_OPTIMIZATIONS=OFF
               -DZLIB_LIBRARY=${KOLVANE_MINGW_ZLIB}
               -DZLIB_INCLUDE_DIR=${KOLVANE_MINGW_ZLIB_INCLUDE}
    BUILD_BYPRODUCTS ${KOLVANE_LIBPNG_DIR}/lib/libpng16.a
    LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

# The include folder is filled at build time; the imported target must name it at configure time.
file(MAKE_DIRECTORY ${KOLVANE_LIBPNG_DIR}/include)
add_library(png16 STATIC IMPORTED GLOBAL)
set_target_properties(png16 PROPERTIES
    IMPORTED_LOCATION ${KOLVANE_LIBPNG_DIR}/lib/libpng16.a
    INTERFACE_INCLUDE_DIRECTORIES ${KOLVANE_LIBPNG_DIR}/include
    INTERFACE_LINK_LIBRARIES ${KOLVANE_MINGW_ZLIB})
add_dependencies(png16 libpng_ext)
