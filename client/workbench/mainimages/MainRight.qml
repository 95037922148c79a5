import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The right column of the main-image tool: the sections the page puts on top
// (the shop's visual group, the ways a product comes in), the copy fields, the
// generation parameters, and the action bar that generates and exports the
// main images.
ColumnLayout {
    id: root
    required property MainImageTool tool
    required property WorkbenchProduct product
    required property CopyTool copy
    required property ImageRuns runs
    // Whether the platform is TikTok.
    required property bool tikTok
    // The page's sections above the tool's own.
    default property alias pageSections: pageColumn.data

    spacing: 0

    ScrollView {
        id: scroller
        objectName: "mainSettingsScroll"
        FocusInView { flickable: scroller.contentItem }
        Layout.fillWidth: true
        Layout.fillHeight: true
        contentWidth: availableWidth
        contentHeight: stack.implicitHeight + 32
        clip: true
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        ColumnLayout {
            id: stack
            objectName: "mainSettingsStack"
            x: 16
            y: 16
            width: scroller.availableWidth - 32
            height: implicitHeight
            spacing: 16

            ColumnLayout {
                id: pageColumn
                Layout.fillWidth: true
                spacing: 16
                visible: children.length > 0
            }
            MainCopyGroup { product: root.product; copy: root.copy }
            MainParametersGroup { tool: root.tool; tikTok: root.tikTok }
            Item { Layout.preferredHeight: 0 }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Theme.hair
    }

    MainActionBar { tool: root.tool; product: root.product; runs: root.runs }
}
