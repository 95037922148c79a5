import QtQuick
import Mavelo

// A monthly plan on sale: its name (with a badge when it is the one we
// recommend), its price a month, what it gives, and its buy button.
Rectangle {
    id: card
    // The plan, as the billing model lists it (key, name, price, features, featured).
    required property var tier
    // While an order is being made no other can be started.
    property bool busy: false

    signal buy()

    objectName: "tierCard_" + tier.key
    height: Math.max(240, tierColumn.implicitHeight + 4 + tierBuy.height + 32)
    radius: 14
    color: "white"
    border.color: tier.featured ? Theme.brand : Theme.hair
    border.width: tier.featured ? 2 : 1

    Column {
        id: tierColumn
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 10
        Row {
            spacing: 8
            PageText {
                anchors.verticalCenter: parent.verticalCenter
                text: card.tier.name
                size: 15
                font.weight: Font.ExtraBold
            }
            Rectangle {
                objectName: "badge"
                anchors.verticalCenter: parent.verticalCenter
                visible: card.tier.featured
                width: badgeText.implicitWidth + 12
                height: badgeText.implicitHeight + 4
                radius: height / 2
                color: Theme.brand
                PageText {
                    id: badgeText
                    anchors.centerIn: parent
                    text: "推荐"
                    size: 9
                    font.weight: Font.Bold
                    color: "white"
                }
            }
        }
        Row {
            spacing: 2
            PageText {
                anchors.baseline: tierPrice.baseline
                text: "¥"
                size: 13
                font.weight: Font.Bold
                color: Theme.brand
            }
            PageText {
                id: tierPrice
                objectName: "price"
                text: "" + card.tier.price
                size: 28
                font.weight: Font.ExtraBold
                color: Theme.brand
            }
            PageText {
                anchors.baseline: tierPrice.baseline
                text: "/月"
                size: 11
                color: Theme.sub
            }
        }
        Repeater {
            model: card.tier.features
            delegate: Row {
                id: featureLine
                required property string modelData
                width: tierColumn.width
                spacing: 6
                SymbolIcon {
                    y: 4
                    width: 10
                    height: 10
                    source: "qrc:/icons/billing-check.svg"
                }
                PageText {
                    objectName: "feature"
                    width: featureLine.width - 16
                    text: featureLine.modelData
                    size: 11.5
                    wrapMode: Text.Wrap
                }
            }
        }
    }
    BillingButton {
        id: tierBuy
        objectName: "buyButton"
        x: 16
        width: parent.width - 32
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        implicitHeight: 40
        text: "开通" + card.tier.name
        size: 13
        weight: Font.Bold
        textColor: "white"
        fillColor: Theme.brand
        radius: 10
        enabled: !card.busy
        onClicked: card.buy()
    }
}
