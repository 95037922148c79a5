import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Mavelo

// The product list sheet: a modal sheet over the page while
// m.productListOpen is true. Every row shows a thumbnail, the title and the
// sales facts, marks the open product with "当前", and opens its product with
// one click. "完成" or Escape closes it.
Popup {
    id: sheet
    property WorkbenchModel m

    // Centred over the page it is declared in (which fills the window), at
    // every opening.
    anchors.centerIn: parent
    width: 460
    height: 540
    padding: 0
    modal: true
    focus: true
    dim: true
    closePolicy: Popup.CloseOnEscape
    visible: m.productListOpen
    onClosed: if (m.productListOpen) m.productListOpen = false
    // Each opening shows the list from its top.
    onAboutToShow: list.positionViewAtBeginning()

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.18) }

    // The facts line of a row (anything with price, sales and shop): the empty
    // ones left out.
    function facts(row) {
        const parts = []
        if (row.price !== "")
            parts.push("¥" + row.price)
        if (row.sales !== "")
            parts.push("销量 " + row.sales)
        if (row.shop !== "")
            parts.push(row.shop)
        return parts.join(" · ")
    }

    background: Item {
        BlurredShape {
            anchors.fill: parent
            anchors.margins: -extent
            color: Qt.rgba(0, 0, 0, 0.22)
            cornerRadius: 10
            blurRadius: 24
            offsetY: 8
        }
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: "white"
        }
    }

    contentItem: ColumnLayout {
        objectName: "productListSheet"
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 8
            PageText {
                objectName: "sheetHeading"
                text: "选品表 · " + sheet.m.productList.count + " 个商品"
                size: 14
                font.weight: Font.ExtraBold
            }
            Item { Layout.fillWidth: true }
            FlatButton {
                objectName: "sheetDone"
                text: "完成"
                padding: 0
                leftPadding: 0
                rightPadding: 0
                size: 12.5
                weight: Font.Bold
                textColor: Theme.brand
                onClicked: sheet.m.productListOpen = false
            }
        }
        Divider { Layout.fillWidth: true }

        ListView {
            id: list
            objectName: "productList"
            FocusInView { flickable: list }
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: sheet.m.productList
            ScrollBar.vertical: ScrollBar {}
            delegate: Column {
                id: rowItem
                required property int index
                required property string offerId
                required property string title
                required property string image
                required property string price
                required property string sales
                required property string shop
                width: list.width
                FlatButton {
                    id: rowButton
                    objectName: "productRow:" + rowItem.offerId
                    readonly property bool current: rowItem.offerId === sheet.m.currentOfferId
                    readonly property string factsText: sheet.facts(rowItem)
                    width: parent.width
                    text: rowItem.title === "" ? "未命名商品" : rowItem.title
                    leftPadding: 16
                    rightPadding: 16
                    topPadding: 10
                    bottomPadding: 10
                    fill: hovered ? Theme.field : "transparent"
                    focusRingInset: -2
                    onClicked: sheet.m.loadProduct(sheet.m.productList.at(rowItem.index))
                    contentItem: RowLayout {
                        spacing: 10
                        Rectangle {
                            Layout.preferredWidth: 40
                            Layout.preferredHeight: 40
                            radius: 6
                            color: Theme.field
                            ShotImage {
                                anchors.fill: parent
                                radius: 6
                                src: rowItem.image
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 3
                            PageText {
                                objectName: "rowTitle"
                                Layout.fillWidth: true
                                text: rowButton.text
                                size: 12.5
                                font.weight: Font.DemiBold
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            PageText {
                                objectName: "rowFacts"
                                Layout.fillWidth: true
                                text: rowButton.factsText
                                size: 10.5
                                color: Theme.sub
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                        PageText {
                            objectName: "rowCurrent"
                            visible: rowButton.current
                            text: "当前"
                            size: 10
                            font.weight: Font.Bold
                            color: Theme.brand
                        }
                        TintedIcon {
                            visible: !rowButton.current
                            Layout.preferredWidth: 10
                            Layout.preferredHeight: 10
                            source: "qrc:/icons/chevron.right.svg"
                            color: Theme.sub
                        }
                    }
                }
                Divider {
                    x: 66
                    width: parent.width - 66
                }
            }
        }
    }
}
