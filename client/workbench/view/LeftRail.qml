import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The left column of the workbench: the product being worked on, a row for
// each tool of the table of tools, the first selling points, and at the foot
// the member card and the version line.
Item {
    id: rail
    property WorkbenchModel m
    signal openBilling()
    signal checkForUpdates()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14

        // The product, the tools and the selling points; they scroll when the
        // window is too low for them above the member card.
        Flickable {
            id: upper
            objectName: "railUpper"
            FocusInView { flickable: upper }
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: upperColumn.implicitHeight
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            clip: contentHeight > height
            // Shown for as long as something is out of view, not only while
            // scrolling, in the rail's right margin beside the text.
            ScrollBar.vertical: ScrollBar {
                objectName: "railScrollBar"
                parent: rail
                x: rail.width - width - 3
                y: upper.y + 16
                height: upper.height
                policy: upper.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            ColumnLayout {
                id: upperColumn
                width: upper.width
                spacing: 14

                PageText {
                    text: "当前上新商品"
                    size: 11
                    font.weight: Font.DemiBold
                    color: Theme.sub
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    ProductStack {
                        objectName: "productStack"
                        photos: rail.m.product.uploaded
                        refIndex: rail.m.product.refIndex
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 3
                        PageText {
                            objectName: "productName"
                            Layout.fillWidth: true
                            text: rail.m.product.productName
                            size: 12.5
                            font.weight: Font.Bold
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        PageText {
                            objectName: "photoCount"
                            text: "已备 " + rail.m.product.uploaded.length + " 张素材"
                            size: 10.5
                            color: Theme.sub
                        }
                    }
                }

                Divider { Layout.fillWidth: true }

                Repeater {
                    model: rail.m.tools
                    NavItem {
                        required property var modelData
                        objectName: "nav:" + key
                        Layout.fillWidth: true
                        label: modelData.label
                        key: modelData.key
                        // Only the row of the tool shown is marked.
                        active: rail.m.activeTool === modelData.key
                        onClicked: rail.m.showTool(modelData.key)
                    }
                }

                Divider { Layout.fillWidth: true }

                PageText {
                    text: "买家关心的卖点"
                    size: 11
                    font.weight: Font.DemiBold
                    color: Theme.sub
                }
                Repeater {
                    model: rail.m.product.points.slice(0, 4)
                    PageText {
                        required property string modelData
                        objectName: "sellingPoint"
                        Layout.fillWidth: true
                        text: "· " + modelData
                        size: 11.5
                        wrapMode: Text.Wrap
                    }
                }

            }
        }

        MemberCard {
            objectName: "memberCard"
            Layout.fillWidth: true
            account: rail.m.account
            onOpenBilling: rail.openBilling()
        }
        UpdateFooter {
            objectName: "updateFooter"
            Layout.topMargin: 2
            onClicked: rail.checkForUpdates()
        }
    }
}
