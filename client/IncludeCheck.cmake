# The client's includes stay on the include path (client/CMakeLists.txt): no
# #include names a path that climbs out of the including file's folder, which
# the compiler would find from the file's own place whatever its floor.
#
#   cmake -DSOURCES=<file listing the sources, one a line> -DSTAMP=<file written when all pass> -P IncludeCheck.cmake

file(STRINGS ${SOURCES} sources)
set(failures "")
set(climbing "#[ \t]*include[ \t]*[\"<]([^\">\n]*/)?\\.\\./")
foreach(source IN LISTS sources)
    file(READ ${source} content)
    if(NOT content MATCHES "${climbing}")
        continue()
    endif()
    # One list item a line (list separators and escapes made harmless first).
    string(REGEX REPLACE "[];[\\]" "_" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(line MATCHES "^[ \t]*${climbing}" AND line MATCHES "[\"<]([^\">]*)[\">]")
            string(APPEND failures "${source}:${number}: error: #include \"${CMAKE_MATCH_1}\" climbs out of its folder: "
                                   "name the header from its floor (\"<floor>/<folder>/<name>.h\"), which keeps the floors\n")
        endif()
    endforeach()
endforeach()
if(failures)
    file(REMOVE ${STAMP})
    # As the compiler writes its errors, a line each, then the stop.
    message(NOTICE "${failures}")
    message(FATAL_ERROR "An #include climbs out of its folder.")
endif()
file(TOUCH ${STAMP})
