# Compiler settings shared by every target of our own code.

set(KOLVANE_SANITIZE "" CACHE STRING "Sanitizers for our code, e.g. address,undefined or thread")
option(KOLVANE_STRICT_WARNINGS "Also warn (as errors) on shadowed names and sign conversions" OFF)

# Our code is built with warnings as errors; third-party code is not.
function(kolvane_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    if(KOLVANE_STRICT_WARNINGS)
        target_compile_options(${target} PRIVATE -Wshadow -Wsign-conversion)
    endif()
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "i686|i386|x86$" AND WIN32)
        # x87 excess precision would change the samples: use SSE2 arithmetic.
        target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse)
    endif()
    if(KOLVANE_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=${KOLVANE_SANITIZE}
                                                 -fno-omit-frame-pointer -fno-sanitize-recover=all)
        target_link_options(${target} PRIVATE -fsanitize=${KOLVANE_SANITIZE})
    endif()
endfunction()
