# How every Linux plug-in module is linked, whatever its format.

# kolvane_linux_module(<target> <exports map>): the module exports only what the map lists and
# uses the system's C++ runtime. A statically linked runtime allocates its emergency exception
# pool each time a host loads the module and never frees it when the host unloads it (71 KB per
# load); the system's runtime is loaded once per process.
function(kolvane_linux_module target exports_map)
    set_target_properties(${target} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
                          VISIBILITY_INLINES_HIDDEN ON LINK_DEPENDS ${exports_map})
    target_link_options(${target} PRIVATE -Wl,--version-script=${exports_map})
    if(NOT KOLVANE_SANITIZE)
        # The sanitizer runtimes come from the host process, so only plain builds are closed.
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
endfunction()
