# The client's includes stay on the include path (client/CMakeLists.txt), and
# the walls it draws hold however an #include is written:
# - no #include names a path that climbs out of the including file's folder,
#   which the compiler would find from the file's own place whatever its floor;
# - no file of the workbench's tools includes a header of the workbench page
#   (model/, view/), by any path or none ("WorkbenchModel.h",
#   "model/WorkbenchModel.h", <workbench/model/WorkbenchModel.h>, ...): a
#   tool is handed what it uses;
# - no two headers of the client share a file name, so a header is known by
#   its name alone (the QML type registrations include headers so) and the
#   wall above cannot be passed by a namesake.
#
#   cmake -DSOURCES=<file listing the sources, one a line> -DSTAMP=<file written when all pass>
#         [-DTOOLS=<file listing the tools' sources> -DPAGE=<file listing the page's sources>]
#         -P IncludeCheck.cmake

cmake_policy(SET CMP0057 NEW) # if(... IN_LIST ...)
file(STRINGS ${SOURCES} sources)
set(tools "")
set(pageHeaders "")
if(DEFINED TOOLS)
    file(STRINGS ${TOOLS} tools)
    file(STRINGS ${PAGE} page)
    foreach(source IN LISTS page)
        if(source MATCHES "([^/]+\\.h)$")
            list(APPEND pageHeaders ${CMAKE_MATCH_1})
        endif()
    endforeach()
endif()

set(failures "")
set(include "#[ \t]*include[ \t]*[\"<]")
set(climbing "${include}([^\">\n]*/)?\\.\\./")
foreach(source IN LISTS sources)
    file(READ ${source} content)
    set(tool FALSE)
    if(source IN_LIST tools)
        set(tool TRUE)
    endif()
    if(NOT content MATCHES "${climbing}" AND NOT tool)
        continue()
    endif()
    # One list item a line (list separators and escapes made harmless first).
    string(REGEX REPLACE "[];[\\]" "_" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(NOT line MATCHES "^[ \t]*${include}" OR NOT line MATCHES "[\"<]([^\">]*)[\">]")
            continue()
        endif()
        set(header ${CMAKE_MATCH_1})
        if(line MATCHES "^[ \t]*${climbing}")
            string(APPEND failures "${source}:${number}: error: #include \"${header}\" climbs out of its folder: "
                                   "name the header from its floor (\"<floor>/<folder>/<name>.h\"), which keeps the floors\n")
        endif()
        get_filename_component(name "${header}" NAME)
        if(tool AND name IN_LIST pageHeaders)
            string(APPEND failures "${source}:${number}: error: #include \"${header}\" is the workbench page's: "
                                   "a tool never includes the page; it is handed what it uses\n")
        endif()
    endforeach()
endforeach()

# Header names, each once.
set(seen "")
foreach(source IN LISTS sources)
    if(NOT source MATCHES "([^/]+\\.h)$")
        continue()
    endif()
    set(name ${CMAKE_MATCH_1})
    list(FIND seen ${name} at)
    if(at GREATER -1)
        math(EXPR at "${at} + 1")
        list(GET seen ${at} first)
        string(APPEND failures "${source}:1: error: a header named ${name} is already ${first}: "
                               "header names are unique across the client\n")
    else()
        list(APPEND seen ${name} ${source})
    endif()
endforeach()

if(failures)
    file(REMOVE ${STAMP})
    # As the compiler writes its errors, a line each, then the stop.
    message(NOTICE "${failures}")
    message(FATAL_ERROR "An #include leaves its floor, or reaches the page from a tool, or a header name is taken twice.")
endif()
file(TOUCH ${STAMP})
