# The client's include check (client/IncludeCheck.cmake, tst_includecheck)
# over a small tree of its own: each include it must refuse, and each page
# type a tool's view names, stops the build with its line, and what it must
# let pass names no error.
#
#   cmake -DCHECK=<IncludeCheck.cmake> -DWORK=<folder> -P IncludeWalls.cmake

file(REMOVE_RECURSE ${WORK})
set(client ${WORK}/client)
function(source path content)
    file(WRITE ${client}/${path} "${content}")
endfunction()

# The page (model/, view/) and a tool beside it.
source(workbench/model/WorkbenchModel.h [=[#pragma once
class RunGuard;
class WorkbenchModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
};
]=])
source(workbench/model/PageRecords.h [=[#pragma once
struct PlatformTab
{
    Q_GADGET
    QML_VALUE_TYPE(platformTab)
};
]=])
source(workbench/model/Page.cpp "#include \"workbench/model/WorkbenchModel.h\"\n#include \"workbench/product/WorkbenchProduct.h\"\n")
source(workbench/view/PagePicture.h [=[#pragma once
class PagePicture : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PageShot)
};
]=])
# The page's views may name the page and the tools' kit.
source(workbench/view/PageMainRight.qml [=[import QtQuick
ToolColumn {
    property WorkbenchModel model
    property int tool: WorkbenchModel.Sku
    PageShot { }
}
]=])
source(workbench/product/WorkbenchProduct.h "#pragma once\n")
source(workbench/product/Reaching.cpp [=[#include "workbench/product/WorkbenchProduct.h"
#include "WorkbenchModel.h"
#include "model/WorkbenchModel.h"
#include "workbench/model/WorkbenchModel.h"
#include "../model/WorkbenchModel.h"
#include <workbench/model/WorkbenchModel.h>
  #  include "PagePicture.h"
]=])
# The views of the tools: the kit they share, and a panel that names the page
# in every way it can (and in a comment or a text, which passes).
source(workbench/panelkit/ToolColumn.qml "import QtQuick\nColumn { }\n")
source(workbench/poster/Panel.qml [=[// Not WorkbenchModel.Sku but "its" ids
import QtQuick
import Mavelo as M
ToolColumn { // a kit type: PageMainRight { } in a comment
    /* WorkbenchModel.Sku, and
       PageMainRight { } in a comment of lines */
    property string label: "PageMainRight { WorkbenchModel.Sku }"+"" // a text
    PageMainRight { }
    required property WorkbenchModel model
    readonly property int tool: WorkbenchModel.Sku
    M.PageShot { }
    property list<platformTab> tabs
    Loader { source: "qrc:/Mavelo/PageMainRight.qml" }
    property string platformTab: it.WorkbenchModel + 'it\'s' // a name, a property, a text
    M.ToolColumn { objectName: "PageShot" }
}
]=])
# The tools' folders on their floors: a folder includes its own and those of
# the floors below, never one beside or above.
source(workbench/product/Floors.cpp [=[#include "workbench/text/Same.h"
#include "workbench/runs/RunGuard.h"
#include "workbench/product/WorkbenchProduct.h"
#include "WorkbenchProduct.h"
]=])
source(workbench/poster/Floors.cpp [=[#include "workbench/runs/RunGuard.h"
#include "workbench/sku/SkuTool.h"
#include "workbench/tools/WorkbenchTools.h"
#include "workbench/product/WorkbenchProduct.h"
]=])
# Two headers of one name, in two tool folders.
source(workbench/text/Same.h "#pragma once\n")
source(workbench/pictures/Same.h "#pragma once\n")

set(page ${client}/workbench/model/WorkbenchModel.h ${client}/workbench/model/PageRecords.h
         ${client}/workbench/model/Page.cpp ${client}/workbench/view/PagePicture.h
         ${client}/workbench/view/PageMainRight.qml)
set(tools ${client}/workbench/product/WorkbenchProduct.h ${client}/workbench/product/Reaching.cpp
          ${client}/workbench/product/Floors.cpp ${client}/workbench/poster/Floors.cpp
          ${client}/workbench/text/Same.h ${client}/workbench/pictures/Same.h
          ${client}/workbench/panelkit/ToolColumn.qml ${client}/workbench/poster/Panel.qml)
string(JOIN "\n" pageList ${page})
string(JOIN "\n" toolList ${tools})
string(JOIN "\n" allList ${page} ${tools})
file(WRITE ${WORK}/page.txt "${pageList}\n")
file(WRITE ${WORK}/tools.txt "${toolList}\n")
file(WRITE ${WORK}/sources.txt "${allList}\n")

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCES=${WORK}/sources.txt -DTOOLS=${WORK}/tools.txt
                        -DPAGE=${WORK}/page.txt -DTOOL_FLOORS=text/product/runs/*/tools -DSTAMP=${WORK}/checked -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

set(expected
    "Reaching.cpp:2: error: #include \"WorkbenchModel.h\" is the workbench page's"
    "Reaching.cpp:3: error: #include \"model/WorkbenchModel.h\" is the workbench page's"
    "Reaching.cpp:4: error: #include \"workbench/model/WorkbenchModel.h\" is the workbench page's"
    "Reaching.cpp:5: error: #include \"../model/WorkbenchModel.h\" climbs out of its folder"
    "Reaching.cpp:5: error: #include \"../model/WorkbenchModel.h\" is the workbench page's"
    "Reaching.cpp:6: error: #include \"workbench/model/WorkbenchModel.h\" is the workbench page's"
    "Reaching.cpp:7: error: #include \"PagePicture.h\" is the workbench page's"
    "product/Floors.cpp:2: error: #include \"workbench/runs/RunGuard.h\" is of workbench/runs/, a floor above workbench/product/"
    "poster/Floors.cpp:2: error: #include \"workbench/sku/SkuTool.h\" is of workbench/sku/, a floor beside workbench/poster/"
    "poster/Floors.cpp:3: error: #include \"workbench/tools/WorkbenchTools.h\" is of workbench/tools/, a floor above workbench/poster/"
    "Panel.qml:8: error: PageMainRight is the workbench page's: a tool's panel never names the page"
    "Panel.qml:9: error: WorkbenchModel is the workbench page's"
    "Panel.qml:10: error: WorkbenchModel is the workbench page's"
    "Panel.qml:11: error: PageShot is the workbench page's"
    "Panel.qml:12: error: platformTab is the workbench page's"
    "Panel.qml:13: error: PageMainRight is the workbench page's"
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
foreach(allowed "Reaching.cpp:1:" "product/Floors.cpp:1:" "product/Floors.cpp:3:" "product/Floors.cpp:4:"
                "poster/Floors.cpp:1:" "poster/Floors.cpp:4:" "Page.cpp:" "PageMainRight.qml:" "ToolColumn.qml:"
                "Panel.qml:1:" "Panel.qml:2:" "Panel.qml:3:" "Panel.qml:4:" "Panel.qml:5:" "Panel.qml:6:"
                "Panel.qml:7:" "Panel.qml:14:" "Panel.qml:15:")
    string(FIND "${output}" "${allowed}" at)
    if(NOT at EQUAL -1)
        string(APPEND failures "refused what it must let pass (${allowed})\n")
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
