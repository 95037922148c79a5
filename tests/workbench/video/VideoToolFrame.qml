import QtQuick
import Mavelo

// The video tool's centre column where the page puts it: a slot that builds
// the tool's column from the tools' parts (ToolFixture), as the page's centre
// slot does, and that another tool's column replaces.
Item {
    id: frame
    property QtObject m
    property string tool: "video"
    // The column shown now (one replaced may wait a moment for its deletion).
    readonly property alias column: column.item

    function load() {
        if (!m)
            return
        if (tool === "video")
            column.setSource("qrc:/Mavelo/VideoCenter.qml",
                             { "tool": m.video, "product": m.product, "productList": m.productList })
        else
            column.setSource("qrc:/Mavelo/SkuCenter.qml", { "tool": m.sku, "runs": m.runs })
    }
    onMChanged: load()
    onToolChanged: load()

    Loader {
        id: column
        anchors.fill: parent
    }
}
