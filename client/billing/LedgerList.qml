import QtQuick
import QtQuick.Layouts
import Mavelo

// The points ledger: what each change was, by how much, and the balance after
// it. Shown once there is an entry.
ColumnLayout {
    id: list
    // The billing model's ledger entries (type, note, time, change, balance).
    required property var ledger

    objectName: "ledgerSection"
    visible: ledger.length > 0
    Layout.fillWidth: true
    spacing: 10

    BillingHeading { text: "上新积分流水" }
    StripedList {
        model: list.ledger
        delegate: StripedRow {
            id: ledgerRow
            required property var modelData
            objectName: "ledgerRow_" + index
            count: list.ledger.length
            Layout.preferredHeight: 42
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 10
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    PageText {
                        objectName: "kind"
                        Layout.fillWidth: true
                        text: ledgerRow.modelData.note.length > 0
                              ? ledgerRow.modelData.type + " · " + ledgerRow.modelData.note
                              : ledgerRow.modelData.type
                        size: 12
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    PageText {
                        objectName: "time"
                        visible: text.length > 0
                        text: ledgerRow.modelData.time
                        size: 10
                        color: Theme.sub
                    }
                }
                PageText {
                    objectName: "change"
                    text: (ledgerRow.modelData.change > 0 ? "+" : "") + ledgerRow.modelData.change
                    size: 12.5
                    font.weight: Font.Bold
                    color: ledgerRow.modelData.change < 0 ? Theme.brand : Theme.success
                }
                PageText {
                    objectName: "balance"
                    Layout.preferredWidth: 56
                    horizontalAlignment: Text.AlignRight
                    text: "余 " + ledgerRow.modelData.balance
                    size: 10.5
                    color: Theme.sub
                }
            }
        }
    }
}
