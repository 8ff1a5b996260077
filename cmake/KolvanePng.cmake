# libpng and zlib for the editor on platforms other than Windows, as the target kolvane_png.
#
# The plug-in is a shared object, so static archives serve only when they were built as
# position-independent code; a configure-time trial link decides. Otherwise (Debian's
# libpng16.a and libz.a are not position-independent) the shared libraries are used. Point
# KOLVANE_PNG_ARCHIVE and KOLVANE_ZLIB_ARCHIVE at PIC builds to make the module self-contained.
if(TARGET kolvane_png)
    return()
endif()

find_library(KOLVANE_PNG_ARCHIVE NAMES libpng16.a libpng.a)
find_library(KOLVANE_ZLIB_ARCHIVE NAMES libz.a)
find_path(KOLVANE_PNG_INCLUDE png.h)

function(kolvane_archives_link_into_shared_object result)
    set(dir ${CMAKE_BINARY_DIR}/kolvane-png-check)
    file(WRITE ${dir}/src/check.c
         "#include <png.h>\nconst char* Check(void) { return png_get_libpng_ver(png_create_read_struct(PNG_LIBPNG_VER_STRING, 0, 0, 0)); }\n")
    file(WRITE ${dir}/src/CMakeLists.txt
         "cmake_minimum_required(VERSION 3.25)\nproject(PngCheck C)\n"
         "add_library(check SHARED check.c)\n"
         "target_include_directories(check PRIVATE \"${KOLVANE_PNG_INCLUDE}\")\n"
         "target_link_libraries(check PRIVATE \"${KOLVANE_PNG_ARCHIVE}\" \"${KOLVANE_ZLIB_ARCHIVE}\" m)\n"
         "target_link_options(check PRIVATE -Wl,--no-undefined)\n")
    try_compile(KOLVANE_PNG_CHECK_LINKED ${dir}/build ${dir}/src PngCheck)
    set(${result} ${KOLVANE_PNG_CHECK_LINKED} PARENT_SCOPE)
endfunction()

add_library(kolvane_png INTERFACE)
if(KOLVANE_PNG_ARCHIVE AND KOLVANE_ZLIB_ARCHIVE AND KOLVANE_PNG_INCLUDE)
    kolvane_archives_link_into_shared_object(KOLVANE_PNG_ARCHIVES_PIC)
endif()
if(KOLVANE_PNG_ARCHIVES_PIC)
    message(STATUS "libpng: static archives ${KOLVANE_PNG_ARCHIVE} ${KOLVANE_ZLIB_ARCHIVE}")
    target_include_directories(kolvane_png SYSTEM INTERFACE ${KOLVANE_PNG_INCLUDE})
    target_link_libraries(kolvane_png INTERFACE ${KOLVANE_PNG_ARCHIVE} ${KOLVANE_ZLIB_ARCHIVE} m)
else()
    find_package(PNG REQUIRED)
    message(STATUS "libpng: shared library ${PNG_LIBRARY} (no position-independent archive)")
    target_link_libraries(kolvane_png INTERFACE PNG::PNG)
endif()
