# Settings of the Windows builds (32-bit and 64-bit): static runtime, libpng, GoogleTest and wine-run tests.

# Every program and the module carry their runtime inside, so wine (or a host) needs no
# libstdc++, libgcc or winpthread DLL beside them.
add_link_options(-static -static-libgcc -static-libstdc++)

include(WindowsLibpng)

if(KOLVANE_BUILD_TESTS)
    include(WindowsGTest)
    # Listing a test program's cases runs it, through wine: do it when ctest runs, not at build.
    set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

# Compiles the editor images into `target` as "PNG" resources 100 to 108. windres reports no
# dependencies, so the images are named for the rebuild, or a changed image would be missed.
function(kolvane_embed_images target)
    set(image_script ${CMAKE_SOURCE_DIR}/resources/img/kolvane.rc)
    file(GLOB images CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/img/*.png)
    set_source_files_properties(${image_script} PROPERTIES OBJECT_DEPENDS "${images}")
    target_sources(${target} PRIVATE ${image_script})
endfunction()

# kolvane_windows_module(<target> [<exports .def>]): a plug-in DLL of any format carries the
# editor images and, given a .def file, exports what it lists undecorated. The runtime is
# linked in statically, as for every program here.
function(kolvane_windows_module target)
    if(ARGC GREATER 1)
        target_sources(${target} PRIVATE ${ARGV1})
    endif()
    kolvane_embed_images(${target})
endfunction()
