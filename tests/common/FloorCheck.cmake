# The floors of the tests (tst_testfloors): for each probe that tests/common/CMakeLists.txt
# wrote (a floor's compile settings, the headers its tests may include and those
# they may not), the headers it may include are found together and each of the
# others is not found.
#
#   cmake -DCOMPILER=<c++> -DPROBES=<probe>|<probe>... -DWORK=<folder> -P FloorCheck.cmake

string(REPLACE "|" ";" PROBES "${PROBES}")
file(MAKE_DIRECTORY ${WORK})
set(failures "")

function(preprocess source status errors)
    set(flags -std=c++20 -fPIC -E)
    foreach(dir IN LISTS INCLUDES)
        list(APPEND flags -I${dir})
    endforeach()
    foreach(definition IN LISTS DEFINITIONS)
        list(APPEND flags -D${definition})
    endforeach()
    execute_process(COMMAND ${COMPILER} ${flags} ${source} -o /dev/null
                    RESULT_VARIABLE result ERROR_VARIABLE output)
    set(${status} ${result} PARENT_SCOPE)
    set(${errors} "${output}" PARENT_SCOPE)
endfunction()

foreach(probeFile IN LISTS PROBES)
    include(${probeFile})
    set(source ${WORK}/${PROBE}.cpp)

    set(content "")
    foreach(header IN LISTS REACHES)
        string(APPEND content "#include \"${header}\"\n")
    endforeach()
    file(WRITE ${source} "${content}")
    preprocess(${source} status errors)
    if(NOT status EQUAL 0)
        string(APPEND failures "${PROBE}: the headers its tests may include (${REACHES}) are not all found:\n${errors}\n")
    endif()

    foreach(header IN LISTS BARRED)
        file(WRITE ${source} "#include \"${header}\"\n")
        preprocess(${source} status errors)
        string(FIND "${errors}" "${header}: No such file or directory" missing)
        if(status EQUAL 0 OR missing EQUAL -1)
            string(APPEND failures "${PROBE}: its tests can include ${header}\n${errors}\n")
        endif()
    endforeach()
    message(STATUS "${PROBE}: includes ${REACHES}; not ${BARRED}")
endforeach()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
