import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The band across the top of the workbench: logo and title, the marketplace
// tabs midway, the tier-and-points pill (opens billing) and the shop-preset
// switch. 52 high, on the page's white.
Item {
    id: bar
    property WorkbenchModel m
    signal openBilling()

    implicitHeight: 52

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        spacing: 14

        Row {
            objectName: "logo"
            spacing: 8
            Rectangle {
                width: 30
                height: 30
                radius: 8
                color: Theme.brand
                PageText {
                    anchors.centerIn: parent
                    text: "映"
                    size: 18
                    font.weight: Font.ExtraBold
                    color: "white"
                }
            }
            PageText {
                anchors.verticalCenter: parent.verticalCenter
                text: "映岚AI电商图片工作台"
                size: 13
                font.weight: Font.ExtraBold
                color: Theme.ink
            }
        }

        Item { Layout.fillWidth: true }

        Row {
            objectName: "platformTabs"
            spacing: 6
            Repeater {
                model: bar.m.platforms
                FlatButton {
                    required property var modelData
                    readonly property bool active: bar.m.platform === modelData.key
                    objectName: "tab:" + modelData.key
                    text: modelData.name
                    checked: active
                    implicitHeight: 30
                    leftPadding: 14
                    rightPadding: 14
                    size: 12.5
                    weight: Font.Bold
                    radius: 8
                    textColor: !active ? Theme.sub : modelData.cross ? "white" : Theme.ink
                    fill: !active ? "transparent" : modelData.cross ? "black" : "white"
                    stroke: active && !modelData.cross ? Theme.hair : "transparent"
                    onClicked: bar.m.setPlatform(modelData.key)
                }
            }
        }

        Item { Layout.fillWidth: true }

        FlatButton {
            objectName: "pointsButton"
            text: bar.m.account.tierName === "" ? "升级 / 充值" : bar.m.account.tierName + " · " + bar.m.account.userPoints + " 积分"
            implicitHeight: 26
            spacing: 4
            size: 11.5
            weight: Font.Bold
            textColor: Theme.brand
            symbol: "qrc:/icons/plus.circle.fill.svg"
            symbolSize: 11
            radius: 7
            fill: Theme.alpha(Theme.brand, 0.1)
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "升级套餐 / 充值上新积分"
            onClicked: bar.openBilling()
        }

        FlatButton {
            readonly property bool on: bar.m.shopPreset === "lunebo"
            objectName: "presetButton"
            text: on ? "✓ Lunebo 预设" : "套用 Lunebo"
            checked: on
            implicitHeight: 26
            size: 11.5
            weight: Font.DemiBold
            textColor: on ? "white" : Theme.sub
            radius: 7
            fill: on ? Theme.brand : Theme.field
            onClicked: bar.m.toggleDomesticPreset()
        }
    }
}
