import QtQuick
import QtQuick.Layouts
import Mavelo

// The page's card of the shop's visual group at the top of the main-image
// tool's column (shown while the Lunebo preset is on): the group's name, whether it was chosen automatically,
// its palette, and the button that picks another.
Rectangle {
    id: group
    required property WorkbenchModel m
    // The palette of the visual group, or nothing.
    readonly property var groupPalette: m.visualGroupPalette

    objectName: "visualGroupCard"
    visible: group.m.luneboActive
    Layout.fillWidth: true
    implicitHeight: card.implicitHeight + 20
    radius: 10
    color: Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.06)

    ColumnLayout {
        id: card
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 9
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ColumnLayout {
                spacing: 2
                PageText {
                    text: "本链接视觉组 · Lunebo"
                    size: 10
                    color: Theme.sub
                }
                RowLayout {
                    spacing: 5
                    PageText {
                        objectName: "visualGroupName"
                        text: group.m.visualGroupName !== "" ? group.m.visualGroupName : "自动匹配中…"
                        size: 13
                        font.weight: Font.Bold
                    }
                    Rectangle {
                        objectName: "visualGroupAutoBadge"
                        visible: group.m.visualGroupAuto
                        implicitWidth: autoText.implicitWidth + 10
                        implicitHeight: autoText.implicitHeight + 2
                        radius: height / 2
                        color: Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.12)
                        PageText {
                            id: autoText
                            anchors.centerIn: parent
                            text: "AI 自动"
                            size: 8.5
                            font.weight: Font.Bold
                            color: Theme.brand
                        }
                    }
                }
            }
            Item { Layout.fillWidth: true }
            FlatButton {
                objectName: "cycleGroupButton"
                text: "换一组"
                size: 11
                weight: Font.Bold
                textColor: Theme.brand
                stroke: Theme.brand
                radius: 7
                implicitHeight: 28
                leftPadding: 10
                rightPadding: 10
                onClicked: group.m.cycleLinkGroup()
            }
        }
        RowLayout {
            objectName: "swatchRow"
            visible: !!group.groupPalette
            spacing: 5
            Repeater {
                model: group.groupPalette ? group.groupPalette.swatchHexes : []
                delegate: Rectangle {
                    required property string modelData
                    objectName: "swatch"
                    implicitWidth: 18
                    implicitHeight: 18
                    radius: 4
                    color: group.m.colorFromHex(modelData)
                    border.width: 1
                    border.color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.14)
                }
            }
            PageText {
                text: "当前配色"
                size: 9.5
                color: Theme.sub
            }
        }
        PageText {
            objectName: "paletteLine"
            visible: !!group.groupPalette
            Layout.fillWidth: true
            readonly property var p: group.groupPalette
            text: p ? "底色 " + p.base + " · 主色 " + p.main + " · 辅助 " + p.accent + " · 文字 " + p.text : ""
            size: 10
            color: Theme.sub
            wrapMode: Text.Wrap
        }
    }
}
