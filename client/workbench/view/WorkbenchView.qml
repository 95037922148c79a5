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
// The left rail's rows and the panels of each tool come from the table of
// tools (m.tools). The main area shows the centre and right panels of the tool
// that m.activeTool names: the first tool's centre column is always built
// (shown while it is the tool), the others' panels are built when their tool
// is chosen, each handed what it declares (PanelSlot), and fill their place
// (the right panel is 330 wide).
Item {
    id: root
    objectName: "workbenchView"
    required property WorkbenchModel m

    // The first row of the table, the tool the page opens with, and the row
    // of the tool on screen.
    readonly property var firstRow: m.tools[0]
    readonly property var activeRow: {
        for (let i = 0; i < m.tools.length; ++i) {
            if (m.tools[i].key === m.activeTool)
                return m.tools[i]
        }
        return firstRow
    }
    readonly property bool firstShown: activeRow.key === firstRow.key
    // The page's own versions of tools' panels, which lay sections of the
    // page into them: the shop's visual group and the ways a product comes in
    // on the main images' right column, the product list's sheet opened from
    // the video's centre column. A panel is shown as its page version if it
    // has one.
    readonly property var pageVersions: ({ "MainRight": "PageMainRight", "VideoCenter": "PageVideoCenter" })
    function pagePanel(panel) {
        return pageVersions[panel] || panel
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
                    PanelSlot {
                        anchors.fill: parent
                        visible: root.firstShown
                        parts: root.m
                        panel: root.pagePanel(root.firstRow.centre)
                    }
                    PanelSlot {
                        objectName: "centerSlot"
                        anchors.fill: parent
                        visible: !root.firstShown
                        parts: root.m
                        panel: root.firstShown ? "" : root.pagePanel(root.activeRow.centre)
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
                    parts: root.m
                    panel: root.pagePanel(root.activeRow.right)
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
