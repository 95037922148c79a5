import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The workbench page: the top bar, the left rail and the main area of the
// current tool on white, the toast at the bottom and the product list sheet
// on demand. It observes the application's one workbench model (it keeps no
// state of its own) and hands the user's wish to open billing or to check
// for updates to it, where the shell hears it. The account is reloaded each
// time the page is built. While the draft read at launch is not in yet, a
// cover says so and the page takes no input.
//
// The main area shows the centre and right panels of the tool that
// m.activeTool names: the main tool's centre column is always built (shown
// while it is the tool), the others' panels are built when their tool is
// chosen, each with what it shows, and fill their place (the right panel is
// 330 wide).
Item {
    id: root
    objectName: "workbenchView"
    required property WorkbenchModel m

    // The six tools of the left rail: label and tool.
    readonly property var navItems: [
        ["平台主图", WorkbenchModel.MainImages],
        ["SKU 图", WorkbenchModel.Sku],
        ["详情页长图", WorkbenchModel.Detail],
        ["带货视频", WorkbenchModel.Video],
        ["标题卖点", WorkbenchModel.Copy],
        ["活动海报", WorkbenchModel.Poster]
    ]

    function centerPanel(tool) {
        switch (tool) {
        case WorkbenchModel.Sku: return skuCenter
        case WorkbenchModel.Detail: return detailCenter
        case WorkbenchModel.Poster: return posterCenter
        case WorkbenchModel.Copy: return copyCenter
        case WorkbenchModel.Video: return videoCenter
        default: return null
        }
    }
    function rightPanel(tool) {
        switch (tool) {
        case WorkbenchModel.Sku: return skuRight
        case WorkbenchModel.Detail: return detailRight
        case WorkbenchModel.Poster: return posterRight
        case WorkbenchModel.Copy: return copyRight
        case WorkbenchModel.Video: return videoRight
        default: return mainRight
        }
    }

    Component { id: mainRight; PageMainRight { m: root.m } }
    Component { id: skuCenter; SkuCenter { tool: root.m.sku; runs: root.m.runs } }
    Component { id: skuRight; SkuRight { tool: root.m.sku; runs: root.m.runs } }
    Component { id: detailCenter; DetailCenter { tool: root.m.detail; runs: root.m.runs; product: root.m.product } }
    Component { id: detailRight; DetailRight { tool: root.m.detail; runs: root.m.runs } }
    Component { id: posterCenter; PosterCenter { tool: root.m.poster; runs: root.m.runs } }
    Component { id: posterRight; PosterRight { tool: root.m.poster; product: root.m.product; runs: root.m.runs } }
    Component { id: copyCenter; CopyCenter { product: root.m.product } }
    Component { id: copyRight; CopyRight { tool: root.m.copy; product: root.m.product } }
    Component { id: videoCenter; PageVideoCenter { m: root.m } }
    Component { id: videoRight; VideoRight { tool: root.m.video; productList: root.m.productList } }

    implicitWidth: 1360
    implicitHeight: 860

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        // Nothing takes input or focus before the draft's own state is in.
        enabled: !root.m.draftLoading

        TopBar {
            objectName: "topBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            m: root.m
            onOpenBilling: root.m.openBilling()
        }
        Divider { Layout.fillWidth: true }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            LeftRail {
                objectName: "leftRail"
                Layout.preferredWidth: 190
                Layout.fillHeight: true
                m: root.m
                navItems: root.navItems
                onOpenBilling: root.m.openBilling()
                onCheckForUpdates: root.m.checkForUpdates()
            }
            Divider {
                vertical: true
                Layout.fillHeight: true
            }

            // The main area: the tool's centre column, a divider and its right column.
            RowLayout {
                objectName: "mainArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                Item {
                    objectName: "centerColumn"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    MainCenter {
                        anchors.fill: parent
                        visible: root.m.activeTool === WorkbenchModel.MainImages
                        tool: root.m.mainImages
                        product: root.m.product
                        runs: root.m.runs
                    }
                    Loader {
                        objectName: "centerSlot"
                        anchors.fill: parent
                        visible: root.m.activeTool !== WorkbenchModel.MainImages
                        sourceComponent: root.centerPanel(root.m.activeTool)
                    }
                }
                Divider {
                    vertical: true
                    Layout.fillHeight: true
                }
                Loader {
                    objectName: "rightColumn"
                    Layout.preferredWidth: 330
                    Layout.fillHeight: true
                    sourceComponent: root.rightPanel(root.m.activeTool)
                }
            }
        }
    }

    Toast {
        objectName: "toast"
        m: root.m
        maximumWidth: Math.max(200, root.width - 80)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }

    ProductListSheet {
        id: sheet
        m: root.m
    }

    DraftLoadingCover {
        objectName: "draftLoadingCover"
        anchors.fill: parent
        m: root.m
    }

    Component.onCompleted: m.account.load()
}
