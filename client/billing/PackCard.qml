import QtQuick
import Mavelo

// A point pack on sale: its points, its name, its price and its buy button.
Rectangle {
    id: card
    // The pack, as the billing model lists it (id, name, points, price).
    required property var pack
    // While an order is being made no other can be started.
    property bool busy: false

    signal buy()

    objectName: "packCard_" + pack.id
    height: packColumn.implicitHeight + 28
    radius: 14
    color: Theme.field

    Column {
        id: packColumn
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 8
        PageText {
            objectName: "points"
            text: card.pack.points + " 积分"
            size: 17
            font.weight: Font.ExtraBold
        }
        PageText {
            width: parent.width
            text: card.pack.name
            size: 11
            color: Theme.sub
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Row {
            spacing: 2
            PageText {
                anchors.baseline: packPrice.baseline
                text: "¥"
                size: 12
                font.weight: Font.Bold
                color: Theme.brand
            }
            PageText {
                id: packPrice
                objectName: "price"
                text: "" + card.pack.price
                size: 22
                font.weight: Font.ExtraBold
                color: Theme.brand
            }
        }
        BillingButton {
            objectName: "buyButton"
            width: parent.width
            implicitHeight: 36
            text: "购买"
            size: 12.5
            weight: Font.Bold
            textColor: Theme.brand
            strokeColor: Theme.brand
            strokeWidth: 1.2
            radius: 9
            enabled: !card.busy
            onClicked: card.buy()
        }
    }
}
