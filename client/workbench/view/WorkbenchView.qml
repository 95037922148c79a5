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
// m.activeType names, each a file of its own: "<Tool>Center.qml" and
// "<Tool>Right.qml" (MainCenter, MainRight, SkuCenter, SkuRight, DetailCenter,
// DetailRight, PosterCenter, PosterRight, CopyCenter, CopyRight, VideoCenter,
// VideoRight), and "Filmstrip.qml" under the main canvas. Each is built with
// the page's model as its `m` property and fills its place (the right panel
// is 330 wide; the filmstrip takes its implicit height). A panel is shown once
// its name is listed in `panels`.
Item {
    id: root
    objectName: "workbenchView"
    required property WorkbenchModel m

    // The panel files that exist.
    readonly property var panels: ["MainRight", "Filmstrip", "SkuCenter", "SkuRight", "DetailCenter", "DetailRight", "PosterCenter", "PosterRight", "CopyCenter", "CopyRight", "VideoCenter", "VideoRight"]

    // The six tools of the left rail: label and the key written to m.activeType.
    readonly property var navItems: [
        ["平台主图", "main"],
        ["SKU 图", "sku"],
        ["详情页长图", "detail"],
        ["带货视频", "video"],
        ["标题卖点", "copy"],
        ["活动海报", "poster"]
    ]

    // The tool whose panels show: any key other than the five below is "main".
    readonly property string tool: ["sku", "detail", "poster", "copy", "video"].indexOf(m.activeType) >= 0
                                   ? m.activeType : "main"

    function panelFile(name) {
        return panels.indexOf(name) >= 0 ? name : ""
    }
    function toolPanel(side) {
        return panelFile(tool.charAt(0).toUpperCase() + tool.slice(1) + side)
    }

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
                    // The main tool's column is built here; the others come from their files.
                    MainCenter {
                        anchors.fill: parent
                        visible: root.tool === "main"
                        m: root.m
                        filmstripFile: root.panelFile("Filmstrip")
                    }
                    PanelSlot {
                        objectName: "centerSlot"
                        anchors.fill: parent
                        visible: root.tool !== "main"
                        file: root.tool === "main" ? "" : root.toolPanel("Center")
                        m: root.m
                    }
                }
                Divider {
                    vertical: true
                    Layout.fillHeight: true
                }
                PanelSlot {
                    objectName: "rightColumn"
                    Layout.preferredWidth: 330
                    Layout.fillHeight: true
                    file: root.toolPanel("Right")
                    m: root.m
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
