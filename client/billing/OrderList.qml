import QtQuick
import QtQuick.Layouts
import Mavelo

// The latest orders, each with its amount and state; one not yet paid can be
// paid from here. Shown once there is an order; the whole list can be exported.
ColumnLayout {
    id: list
    // The billing model's orders (title, time, amount, status, statusText, payable).
    required property var orders
    // While an order is being made no other can be reopened.
    property bool busy: false

    signal exportOrders()
    signal reopen(var order)

    objectName: "ordersSection"
    visible: orders.length > 0
    Layout.fillWidth: true
    spacing: 10

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        BillingHeading { text: "订单记录" }
        Item { Layout.fillWidth: true }
        BillingButton {
            objectName: "exportButton"
            text: "导出订单流水"
            implicitHeight: 26
            size: 11
            weight: Font.DemiBold
            textColor: Theme.sub
            fillColor: Theme.field
            radius: 7
            sidePadding: 10
            onClicked: list.exportOrders()
        }
    }
    StripedList {
        model: list.orders
        delegate: StripedRow {
            id: orderRow
            required property var modelData
            objectName: "orderRow_" + index
            count: list.orders.length
            Layout.preferredHeight: 46
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 10
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    PageText {
                        objectName: "title"
                        Layout.fillWidth: true
                        text: orderRow.modelData.title
                        size: 12.5
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    PageText {
                        objectName: "time"
                        visible: text.length > 0
                        text: orderRow.modelData.time
                        size: 10
                        color: Theme.sub
                    }
                }
                PageText {
                    objectName: "amount"
                    text: "¥" + orderRow.modelData.amount
                    size: 13
                    font.weight: Font.Bold
                }
                PageText {
                    objectName: "status"
                    Layout.preferredWidth: 48
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                    text: orderRow.modelData.statusText
                    size: 10.5
                    font.weight: Font.DemiBold
                    color: orderRow.modelData.status === "paid" ? Theme.success
                           : orderRow.modelData.payable ? Theme.brand : Theme.sub
                }
                BillingButton {
                    objectName: "payAgainButton"
                    visible: orderRow.modelData.payable
                    text: "继续支付"
                    implicitHeight: 26
                    size: 10.5
                    weight: Font.Bold
                    textColor: "white"
                    fillColor: Theme.brand
                    radius: 6
                    sidePadding: 8
                    enabled: !list.busy
                    onClicked: list.reopen(orderRow.modelData)
                }
            }
        }
    }
}
