# Fails when an object built for vector instructions defines a function with vague linkage: the
# linker keeps one copy of such a function for the whole program, and code running on a
# processor without those instructions could get the vector one (see engine/VectorLanes.h).
# The standard library's templates are left out: their headers come before the target region,
# so their instantiations (which an unoptimised build emits) take the ordinary instructions.
# Arguments: OBJECTS (the engine's objects, separated by |), NM.
string(REPLACE "|" ";" objects "${OBJECTS}")
set(checked 0)
foreach(object ${objects})
    get_filename_component(name "${object}" NAME)
    if(NOT name MATCHES "^VoiceLanes")
        continue()
    endif()
    math(EXPR checked "${checked} + 1")
    execute_process(COMMAND "${NM}" -C --defined-only "${object}" OUTPUT_VARIABLE symbols
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${NM} failed on ${object}")
    endif()
    string(REGEX MATCHALL "[^\n]* W [^\n]*" shared "${symbols}")
    list(FILTER shared EXCLUDE REGEX " W (.* )?(std|__gnu_cxx)::")
    if(shared)
        string(REPLACE ";" "\n" shared "${shared}")
        message(FATAL_ERROR "${name} defines functions another file could share:\n${shared}")
    endif()
endforeach()
if(checked EQUAL 0)
    message(FATAL_ERROR "no vector lane object among the engine's objects")
endif()
message(STATUS "${checked} vector lane objects define no shared function")
