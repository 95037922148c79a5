# The client's include check (client/IncludeCheck.cmake, tst_includecheck)
# over a small tree of its own: each include it must refuse stops the build
# with its line, and the includes it must let pass name no error.
#
#   cmake -DCHECK=<IncludeCheck.cmake> -DWORK=<folder> -P IncludeWalls.cmake

file(REMOVE_RECURSE ${WORK})
set(client ${WORK}/client)
function(source path content)
    file(WRITE ${client}/${path} "${content}")
endfunction()

# The page (model/, view/) and a tool beside it.
source(workbench/model/WorkbenchModel.h "#pragma once\n")
source(workbench/model/Page.cpp "#include \"workbench/model/WorkbenchModel.h\"\n#include \"workbench/product/WorkbenchProduct.h\"\n")
source(workbench/view/ShotPicture.h "#pragma once\n")
source(workbench/product/WorkbenchProduct.h "#pragma once\n")
source(workbench/product/Reaching.cpp [=[#include "workbench/product/WorkbenchProduct.h"
#include "WorkbenchModel.h"
#include "model/WorkbenchModel.h"
#include "workbench/model/WorkbenchModel.h"
#include "../model/WorkbenchModel.h"
#include <workbench/model/WorkbenchModel.h>
  #  include "ShotPicture.h"
]=])
# Two headers of one name, in two tool folders.
source(workbench/text/Same.h "#pragma once\n")
source(workbench/pictures/Same.h "#pragma once\n")

set(page ${client}/workbench/model/WorkbenchModel.h ${client}/workbench/model/Page.cpp ${client}/workbench/view/ShotPicture.h)
set(tools ${client}/workbench/product/WorkbenchProduct.h ${client}/workbench/product/Reaching.cpp
          ${client}/workbench/text/Same.h ${client}/workbench/pictures/Same.h)
string(JOIN "\n" pageList ${page})
string(JOIN "\n" toolList ${tools})
string(JOIN "\n" allList ${page} ${tools})
file(WRITE ${WORK}/page.txt "${pageList}\n")
file(WRITE ${WORK}/tools.txt "${toolList}\n")
file(WRITE ${WORK}/sources.txt "${allList}\n")

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCES=${WORK}/sources.txt -DTOOLS=${WORK}/tools.txt
                        -DPAGE=${WORK}/page.txt -DSTAMP=${WORK}/checked -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

set(expected
    "Reaching.cpp:2: error: #include \"WorkbenchModel.h\" is the workbench page's"
    "Reaching.cpp:3: error: #include \"model/WorkbenchModel.h\" is the workbench page's"
    "Reaching.cpp:4: error: #include \"workbench/model/WorkbenchModel.h\" is the workbench page's"
    "Reaching.cpp:5: error: #include \"../model/WorkbenchModel.h\" climbs out of its folder"
    "Reaching.cpp:5: error: #include \"../model/WorkbenchModel.h\" is the workbench page's"
    "Reaching.cpp:6: error: #include \"workbench/model/WorkbenchModel.h\" is the workbench page's"
    "Reaching.cpp:7: error: #include \"ShotPicture.h\" is the workbench page's"
    "pictures/Same.h:1: error: a header named Same.h is already ${client}/workbench/text/Same.h")
set(failures "")
if(result EQUAL 0 OR EXISTS ${WORK}/checked)
    string(APPEND failures "the check passed\n")
endif()
foreach(line IN LISTS expected)
    string(FIND "${output}" "${line}" at)
    if(at EQUAL -1)
        string(APPEND failures "missing: ${line}\n")
    endif()
endforeach()
foreach(allowed "Reaching.cpp:1:" "Page.cpp:")
    string(FIND "${output}" "${allowed}" at)
    if(NOT at EQUAL -1)
        string(APPEND failures "refused an include it must let pass (${allowed})\n")
    endif()
endforeach()
# Errors only for the lines above, and the stop.
string(REGEX MATCHALL ": error: " errors "${output}")
list(LENGTH errors count)
list(LENGTH expected wanted)
if(NOT count EQUAL wanted)
    string(APPEND failures "${count} errors, not ${wanted}\n")
endif()
if(failures)
    message(FATAL_ERROR "${failures}the check said:\n${output}")
endif()
message(STATUS "refused, each on its line:\n${output}")
