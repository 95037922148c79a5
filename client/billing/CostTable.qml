import QtQuick
import QtQuick.Layouts
import Mavelo

// What each action of the workbench costs, in points (free ones say so).
ColumnLayout {
    id: table
    // The billing model's cost lines (feature, points).
    required property var costs

    objectName: "costTable"
    Layout.fillWidth: true
    spacing: 10

    BillingHeading { text: "每项功能消耗" }
    StripedList {
        model: table.costs
        delegate: StripedRow {
            id: costRow
            required property var modelData
            objectName: "costRow_" + index
            count: table.costs.length
            Layout.preferredHeight: 38
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 8
                PageText {
                    text: costRow.modelData.feature
                    size: 12.5
                }
                Item { Layout.fillWidth: true }
                PageText {
                    objectName: "cost"
                    text: costRow.modelData.points === 0 ? "免费" : costRow.modelData.points + " 积分"
                    size: 12.5
                    font.weight: Font.DemiBold
                    color: costRow.modelData.points === 0 ? Theme.sub : Theme.brand
                }
            }
        }
    }
}
