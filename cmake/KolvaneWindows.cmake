# Settings of the 32-bit Windows build: static runtime, libpng, GoogleTest and wine-run tests.

# Every program and the module carry their runtime inside, so wine (or a host) needs no
# libstdc++, libgcc or winpthread DLL beside them.
add_link_options(-static -static-libgcc -static-libstdc++)

include(WindowsLibpng)

if(KOLVANE_BUILD_TESTS)
    include(WindowsGTest)
    # Listing a test program's cases runs it, through wine: do it when ctest runs, not at build.
    set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
