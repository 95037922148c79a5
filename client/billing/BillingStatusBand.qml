import QtQuick
import QtQuick.Layouts
import Mavelo

// The band at the top of the billing page: the plan, the points left and,
// with a monthly quota, the points used this month.
Rectangle {
    id: band
    required property string tierName
    required property real userPoints
    required property real quota
    required property real usedThisMonth

    component StatusStat: ColumnLayout {
        property alias label: statLabel.text
        property alias value: statValue.text
        property bool accent: false
        spacing: 3
        Layout.rightMargin: 26
        PageText {
            id: statLabel
            size: 11
            color: Theme.sub
        }
        PageText {
            id: statValue
            objectName: parent.objectName + "Value"
            size: 19
            font.weight: Font.ExtraBold
            color: parent.accent ? Theme.brand : Theme.ink
        }
    }

    component StatusDivider: Rectangle {
        Layout.preferredWidth: 1
        Layout.preferredHeight: 30
        Layout.rightMargin: 26
        color: Theme.hair
    }

    objectName: "statusBand"
    Layout.fillWidth: true
    Layout.preferredHeight: statusRow.implicitHeight + 36
    radius: 14
    color: Theme.field
    border.color: Theme.hair
    border.width: 1

    RowLayout {
        id: statusRow
        anchors.fill: parent
        anchors.leftMargin: 22
        anchors.rightMargin: 22
        spacing: 0
        StatusStat {
            objectName: "tierStat"
            label: "当前套餐"
            value: band.tierName
        }
        StatusDivider {}
        StatusStat {
            objectName: "pointsStat"
            label: "剩余积分"
            value: "" + band.userPoints
            accent: true
        }
        StatusDivider {
            objectName: "usedDivider"
            visible: band.quota > 0
        }
        StatusStat {
            objectName: "usedStat"
            visible: band.quota > 0
            label: "本月已用"
            value: "" + band.usedThisMonth
        }
        Item { Layout.fillWidth: true }
    }
}
