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

    PanelSlot {
        id: column
        anchors.fill: parent
        parts: frame.m
        panel: frame.tool === "video" ? "VideoCenter" : "SkuCenter"
    }
}
