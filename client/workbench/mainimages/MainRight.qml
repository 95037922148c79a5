import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The right column of the main-image tool: the shop's visual group, the ways
// a product comes in (link, photos, sheet), the copy fields, the generation
// parameters, and the action bar that generates and exports the main images.
ColumnLayout {
    id: root
    required property MainImageTool tool
    // The page: the shop's visual group, the product and its copy, the runs.
    required property WorkbenchModel m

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

            MainVisualGroupCard { m: root.m }
            MainMaterialGroup { tool: root.tool; m: root.m }
            MainCopyGroup { product: root.m.product; copy: root.m.copy }
            MainParametersGroup { tool: root.tool; m: root.m }
            Item { Layout.preferredHeight: 0 }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Theme.hair
    }

    MainActionBar { tool: root.tool; product: root.m.product; runs: root.m.runs }
}
