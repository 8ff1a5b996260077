# Reads the module's export and import tables with objdump: it must be a Windows module of the
# expected kind that exports exactly the given names, undecorated, and imports only system DLLs.
# By default the names are VSTPluginMain and main, two names of one function: at one address.
# Usage: cmake -DOBJDUMP=<objdump> -DMODULE=<Kolvane.dll> -DIMAGE_FORMAT=<pei-i386|pei-x86-64>
#        [-DEXPORTS=<name,name>] -P CheckModuleTables.cmake

cmake_minimum_required(VERSION 3.25)

set(system_dlls KERNEL32.dll USER32.dll GDI32.dll msvcrt.dll)
set(one_function OFF)
if(NOT DEFINED EXPORTS)
    set(EXPORTS "VSTPluginMain,main")
    set(one_function ON)
endif()
string(REPLACE "," ";" expected_exports "${EXPORTS}")
list(SORT expected_exports)

execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "objdump could not read ${MODULE}")
endif()
set(failures "")

if(NOT dump MATCHES "file format ${IMAGE_FORMAT}\n")
    list(APPEND failures "the module should be a ${IMAGE_FORMAT} image")
endif()

# "[   0] +base[   1] 14b0 Export RVA": the address of each ordinal.
string(REGEX MATCHALL "\\[ *[0-9]+\\] \\+base\\[ *[0-9]+\\] +[0-9a-f]+ Export RVA" addresses "${dump}")
foreach(line IN LISTS addresses)
    string(REGEX REPLACE "^\\[ *([0-9]+)\\].* ([0-9a-f]+) Export RVA$" "\\1;\\2" pair "${line}")
    list(GET pair 0 ordinal)
    list(GET pair 1 rva_of_${ordinal})
endforeach()

# "[   0] VSTPluginMain" in the name table, whose number is the ordinal the name stands for.
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(\t\\[ *[0-9]+\\] [^\n]+\n)*" names "${dump}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" entries "${names}")
set(exported "")
set(entry_rvas "")
foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\\[ *([0-9]+)\\] (.+)$" "\\1;\\2" pair "${entry}")
    list(GET pair 0 ordinal)
    list(GET pair 1 name)
    list(APPEND exported ${name})
    list(APPEND entry_rvas "${rva_of_${ordinal}}")
endforeach()
list(SORT exported)
list(JOIN exported ", " shown_exports)
if(NOT exported STREQUAL expected_exports)
    list(APPEND failures "the exports should be exactly ${EXPORTS}, not: ${shown_exports}")
endif()
list(REMOVE_DUPLICATES entry_rvas)
list(LENGTH entry_rvas distinct_rvas)
list(JOIN entry_rvas ", " shown_rvas)
if(one_function AND NOT distinct_rvas EQUAL 1)
    list(APPEND failures "${EXPORTS} should share one address, not: ${shown_rvas}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    if(NOT dll IN_LIST system_dlls)
        list(APPEND failures "the module should import only system DLLs, not ${dll}")
    endif()
endforeach()
if(NOT imports)
    list(APPEND failures "objdump should list the module's imports")
endif()

if(failures)
    string(REPLACE ";" "\n  " report "${failures}")
    message(FATAL_ERROR "${MODULE}:\n  ${report}")
endif()
string(REPLACE "DLL Name: " "" import_list "${imports}")
list(JOIN import_list ", " shown_imports)
message(STATUS "exports: ${shown_exports} at ${shown_rvas}; imports: ${shown_imports}")
