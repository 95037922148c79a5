import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The account card at the foot of the rail: tier and points, this month's use
// of the monthly grant (only with a grant), and the button to billing.
Rectangle {
    id: card
    required property WorkbenchAccount account
    signal openBilling()
    // The used part of this month's grant, 0…1.
    readonly property real usage: Math.min(1, Math.max(0, account.monthUsed / Math.max(1, account.monthQuota)))

    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: "white"
    border.width: 1
    border.color: Theme.hair

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 9

        RowLayout {
            Layout.fillWidth: true
            spacing: 0
            PageText {
                objectName: "tierLabel"
                Layout.alignment: Qt.AlignBaseline
                text: (card.account.tierName === "" ? "会员" : card.account.tierName) + " 权益"
                size: 12
                font.weight: Font.Bold
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            PageText {
                objectName: "balance"
                Layout.alignment: Qt.AlignBaseline
                text: String(card.account.userPoints)
                size: 12
                font.weight: Font.ExtraBold
                color: Theme.brand
            }
            PageText {
                Layout.alignment: Qt.AlignBaseline
                text: " 积分"
                size: 11
                color: Theme.sub
            }
        }

        PageText {
            objectName: "usageLine"
            visible: card.account.monthQuota > 0
            text: "本月消耗 " + card.account.monthUsed + " / 赠送 " + card.account.monthQuota
            size: 10.5
            color: Theme.sub
        }
        Rectangle {
            objectName: "usageBar"
            visible: card.account.monthQuota > 0
            Layout.fillWidth: true
            Layout.preferredHeight: 6
            radius: 3
            color: Theme.field
            Rectangle {
                objectName: "usageFill"
                width: parent.width * card.usage
                height: parent.height
                radius: 3
                color: Theme.brand
            }
        }

        FlatButton {
            objectName: "memberButton"
            Layout.fillWidth: true
            implicitHeight: 30
            text: card.account.tierKey === "business" ? "企业套餐已开启" : "升级套餐 / 充值上新积分"
            size: 11.5
            weight: Font.DemiBold
            textColor: "white"
            fill: Theme.ink
            radius: 8
            onClicked: card.openBilling()
        }
    }
}
