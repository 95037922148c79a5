# The client's includes stay on the include path (client/CMakeLists.txt), and
# the walls it draws hold however an #include is written:
# - no #include names a path that climbs out of the including file's folder,
#   which the compiler would find from the file's own place whatever its floor;
# - no file of the workbench's tools (or of the kit their panels share)
#   includes a header of the workbench page (model/, view/), by any path or
#   none ("WorkbenchModel.h", "model/WorkbenchModel.h",
#   <workbench/model/WorkbenchModel.h>, ...): a tool is handed what it uses;
# - no view of theirs (a .qml file of the tools or the kit) names a QML type
#   of the page: a view of the page (a .qml file of model/ or view/, by its
#   name) or a C++ type the page's headers make a QML type (QML_ELEMENT,
#   QML_NAMED_ELEMENT: WorkbenchModel, and so its enums, WorkbenchModel.Sku),
#   whether as an object (`PageMainRight {`), a property's type, a qualified
#   name, through an import's namespace (`M.Toast`), or by the view's file
#   ("PageMainRight.qml" in a text); a value type of the page
#   (QML_VALUE_TYPE) in a property's type. Comments and the rest of the texts
#   are not read;
# - inside the tools' library the folders stand on floors (TOOL_FLOORS, from
#   the lowest up, each floor's folders joined by "+", floors by "/", "*" for
#   every folder not named: the tools themselves): a folder includes only its
#   own headers and those of the floors below it, never of a floor beside or
#   above ("workbench/runs/…" from product/ is refused);
# - no two headers of the client share a file name, so a header is known by
#   its name alone (the QML type registrations include headers so) and the
#   wall above cannot be passed by a namesake.
#
#   cmake -DSOURCES=<file listing the sources, one a line> -DSTAMP=<file written when all pass>
#         [-DTOOLS=<file listing the sources and views of the tools and the kit> -DPAGE=<file listing the page's>]
#         [-DTOOL_FLOORS=<the tools' folders by floor, e.g. text+productlist/pictures/*/tools>]
#         -P IncludeCheck.cmake

cmake_policy(SET CMP0057 NEW) # if(... IN_LIST ...)
file(STRINGS ${SOURCES} sources)
set(tools "")
set(page "")
if(DEFINED TOOLS)
    file(STRINGS ${TOOLS} tools)
    file(STRINGS ${PAGE} page)
endif()
set(toolViews ${tools})

# The floor of each of the tools' folders: its place in TOOL_FLOORS, or the
# place of "*" for a folder the table does not name.
set(toolFloors "")
if(DEFINED TOOL_FLOORS)
    string(REPLACE "/" ";" toolFloors "${TOOL_FLOORS}")
endif()
function(tool_floor folder out)
    set(index 0)
    set(found -1)
    set(any -1)
    foreach(floor IN LISTS toolFloors)
        string(REPLACE "+" ";" names "${floor}")
        if(folder IN_LIST names)
            set(found ${index})
        elseif(floor STREQUAL "*")
            set(any ${index})
        endif()
        math(EXPR index "${index} + 1")
    endforeach()
    if(found EQUAL -1)
        set(found ${any})
    endif()
    set(${out} ${found} PARENT_SCOPE)
endfunction()
list(FILTER toolViews INCLUDE REGEX "\\.qml$")

# What of the page the tools must not name: its headers' file names; its QML
# types, its views' names and the C++ types its headers make QML types (the
# class a QML_ELEMENT stands in, or the name given).
set(pageHeaders "")
set(pageTypes "")
set(pageValueTypes "")
foreach(source IN LISTS page)
    if(source MATCHES "([^/]+)\\.qml$")
        list(APPEND pageTypes ${CMAKE_MATCH_1})
    elseif(source MATCHES "([^/]+\\.h)$")
        list(APPEND pageHeaders ${CMAKE_MATCH_1})
        file(STRINGS ${source} lines REGEX "^[ \t]*(class|struct)[ \t]|QML_(NAMED_)?ELEMENT|QML_VALUE_TYPE")
        set(class "")
        foreach(line IN LISTS lines)
            if(line MATCHES "^[ \t]*(class|struct)[ \t]+([A-Za-z_][A-Za-z0-9_]*)[^;]*$")
                set(class ${CMAKE_MATCH_2})
            elseif(line MATCHES "QML_NAMED_ELEMENT[ \t]*\\([ \t]*([A-Za-z_][A-Za-z0-9_]*)")
                list(APPEND pageTypes ${CMAKE_MATCH_1})
            elseif(line MATCHES "QML_ELEMENT" AND class)
                list(APPEND pageTypes ${class})
            elseif(line MATCHES "QML_VALUE_TYPE[ \t]*\\([ \t]*([A-Za-z_][A-Za-z0-9_]*)")
                list(APPEND pageValueTypes ${CMAKE_MATCH_1})
            endif()
        endforeach()
    endif()
endforeach()
list(REMOVE_DUPLICATES pageTypes)
# The page's folders: what a tool must not include of them is said above, by name.
set(pageFolders "")
foreach(source IN LISTS page)
    if(source MATCHES "/workbench/([^/]+)/")
        list(APPEND pageFolders ${CMAKE_MATCH_1})
    endif()
endforeach()
list(REMOVE_DUPLICATES pageFolders)
list(REMOVE_DUPLICATES pageValueTypes)

set(failures "")
set(include "#[ \t]*include[ \t]*[\"<]")
set(climbing "${include}([^\">\n]*/)?\\.\\./")
foreach(source IN LISTS sources)
    file(READ ${source} content)
    set(tool FALSE)
    set(folder "")
    if(source IN_LIST tools)
        set(tool TRUE)
        if(toolFloors AND source MATCHES "/workbench/([^/]+)/")
            set(folder ${CMAKE_MATCH_1})
            tool_floor(${folder} floor)
        endif()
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
        if(folder AND header MATCHES "^workbench/([^/]+)/" AND NOT CMAKE_MATCH_1 STREQUAL folder
           AND NOT CMAKE_MATCH_1 IN_LIST pageFolders)
            set(other ${CMAKE_MATCH_1})
            tool_floor(${other} otherFloor)
            if(NOT otherFloor LESS floor)
                set(where "above")
                if(otherFloor EQUAL floor)
                    set(where "beside")
                endif()
                string(APPEND failures "${source}:${number}: error: #include \"${header}\" is of workbench/${other}/, "
                                       "a floor ${where} workbench/${folder}/: a folder of the tools includes "
                                       "its own and the floors below it\n")
            endif()
        endif()
        get_filename_component(name "${header}" NAME)
        if(tool AND name IN_LIST pageHeaders)
            string(APPEND failures "${source}:${number}: error: #include \"${header}\" is the workbench page's: "
                                   "a tool never includes the page; it is handed what it uses\n")
        endif()
    endforeach()
endforeach()

# The tools' views name no type of the page. Each line is read as QML reads
# it, comments and texts apart (a text is searched only for a page view's
# file), so a word of a comment or of a label is no type.
set(notIdentifier "[^A-Za-z0-9_$]")
if(pageTypes)
    string(JOIN "|" anyPageType ${pageTypes} ${pageValueTypes})
    string(JOIN "|" anyPageView ${pageTypes})
endif()
foreach(source IN LISTS toolViews)
    if(NOT pageTypes)
        break()
    endif()
    file(READ ${source} content)
    if(NOT content MATCHES "(${anyPageType})")
        continue()
    endif()
    # An escaped character (an escaped quote above all) is no quote; then one
    # list item a line (list separators and brackets made harmless).
    string(REGEX REPLACE "\\\\[^\n]" "__" content "${content}")
    string(REGEX REPLACE "[];[]" "_" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    # The namespaces its imports name (`import Mavelo as M`): `M.Toast` is Toast.
    set(spaces "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[ \t]*import[ \t].*[ \t]as[ \t]+([A-Z][A-Za-z0-9_]*)")
            list(APPEND spaces ${CMAKE_MATCH_1})
        endif()
    endforeach()
    set(spaced "")
    if(spaces)
        string(JOIN "|" spaces ${spaces})
        set(spaced "((${spaces})[ \t]*\\.[ \t]*)?")
    endif()
    set(number 0)
    set(inComment FALSE)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        # The line's code, each text in it left as "" (and kept in `texts`).
        set(code "")
        set(texts "")
        set(rest "${line}")
        while(NOT rest STREQUAL "")
            if(inComment)
                string(FIND "${rest}" "*/" end)
                if(end EQUAL -1)
                    break()
                endif()
                math(EXPR end "${end} + 2")
                string(SUBSTRING "${rest}" ${end} -1 rest)
                string(APPEND code " ")
                set(inComment FALSE)
                continue()
            endif()
            if(rest MATCHES "^[^/\"'`]+")
                string(APPEND code "${CMAKE_MATCH_0}")
                string(LENGTH "${CMAKE_MATCH_0}" length)
                string(SUBSTRING "${rest}" ${length} -1 rest)
            endif()
            if(rest MATCHES "^//" OR rest STREQUAL "")
                break()
            elseif(rest MATCHES "^/\\*")
                string(SUBSTRING "${rest}" 2 -1 rest)
                set(inComment TRUE)
            elseif(rest MATCHES "^(\"[^\"]*\"|'[^']*'|`[^`]*`)")
                list(APPEND texts "${CMAKE_MATCH_1}")
                string(APPEND code "\"\"")
                string(LENGTH "${CMAKE_MATCH_1}" length)
                string(SUBSTRING "${rest}" ${length} -1 rest)
            elseif(rest MATCHES "^[\"'`]")
                break() # a text not closed on its line
            else()
                string(APPEND code "/") # a division
                string(SUBSTRING "${rest}" 1 -1 rest)
            endif()
        endwhile()

        set(named "")
        foreach(quoted IN LISTS texts)
            if(quoted MATCHES "^.(.*/)?(${anyPageView})\\.qml.$")
                list(APPEND named ${CMAKE_MATCH_2})
            endif()
        endforeach()
        if(code MATCHES "(${anyPageType})")
            foreach(type IN LISTS pageTypes)
                if(code MATCHES "(^|[^A-Za-z0-9_$.])${spaced}${type}(${notIdentifier}|$)")
                    list(APPEND named ${type})
                endif()
            endforeach()
            foreach(type IN LISTS pageValueTypes)
                if(code MATCHES "(^|${notIdentifier})property[ \t]+(list[ \t]*<[ \t]*)?${spaced}${type}(${notIdentifier}|$)")
                    list(APPEND named ${type})
                endif()
            endforeach()
        endif()
        list(REMOVE_DUPLICATES named)
        foreach(type IN LISTS named)
            string(APPEND failures "${source}:${number}: error: ${type} is the workbench page's: "
                                   "a tool's panel never names the page; it is handed what it uses\n")
        endforeach()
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
    message(FATAL_ERROR "An #include leaves its floor, or reaches a floor above among the tools, or reaches the page from a tool, or a tool's view names the page, "
                        "or a header name is taken twice.")
endif()
file(TOUCH ${STAMP})
