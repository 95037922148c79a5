import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The payment sheet over the billing page, while an order waits for its
// payment: what is bought, the WeChat Pay QR code (or the check mark once
// paid), the payment's state and the time left, and the ways out.
Item {
    id: sheet
    required property BillingModel billing

    objectName: "payOverlay"
    visible: billing.payOpen

    // The backdrop takes every click, wheel turn and hover on it and does
    // nothing with them: the page beneath stays out of reach.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.4)
        MouseArea {
            objectName: "backdrop"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    BlurredShape {
        anchors.fill: payCard
        anchors.margins: -extent
        color: Qt.rgba(0, 0, 0, 0.33)
        cornerRadius: 18
        blurRadius: 30
    }

    Rectangle {
        id: payCard
        objectName: "payCard"
        anchors.centerIn: parent
        width: payColumn.implicitWidth + 56
        height: payColumn.implicitHeight + 56
        radius: 18
        color: "white"

        ColumnLayout {
            id: payColumn
            anchors.centerIn: parent
            spacing: 14

            // An order's title comes from the service: a long one wraps
            // onto a second line and is cut there, so the card keeps its width.
            PageText {
                objectName: "payTitle"
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: 300
                text: sheet.billing.payTitle
                size: 16
                font.weight: Font.ExtraBold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                PageText {
                    objectName: "payAmount"
                    text: "¥" + sheet.billing.payAmount
                    size: 24
                    font.weight: Font.ExtraBold
                    color: Theme.brand
                }
                Rectangle {
                    Layout.preferredWidth: giveText.implicitWidth + 16
                    Layout.preferredHeight: giveText.implicitHeight + 6
                    radius: height / 2
                    color: Theme.brand
                    PageText {
                        id: giveText
                        objectName: "payGive"
                        anchors.centerIn: parent
                        text: "+" + sheet.billing.payGive + " 积分"
                        size: 12
                        font.weight: Font.Bold
                        color: "white"
                    }
                }
            }

            // Paid: the check mark in place of the code.
            Item {
                objectName: "paidBlock"
                visible: sheet.billing.paid
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 260
                Layout.preferredHeight: 260
                ColumnLayout {
                    anchors.centerIn: parent
                    spacing: 8
                    SymbolIcon {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 48
                        Layout.preferredHeight: 48
                        source: "qrc:/icons/billing-check-circle.svg"
                    }
                    PageText {
                        Layout.alignment: Qt.AlignHCenter
                        text: "支付成功，积分已到账"
                        size: 13
                        font.weight: Font.Bold
                    }
                }
            }

            Rectangle {
                objectName: "codeArea"
                visible: !sheet.billing.paid
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 260
                Layout.preferredHeight: 260
                radius: 12
                color: Theme.field
                PixelImage {
                    id: qrCode
                    objectName: "qrCode"
                    anchors.centerIn: parent
                    width: 240
                    height: 240
                    image: sheet.billing.qrImage
                    visible: !empty
                }
                ColumnLayout {
                    objectName: "waitingBlock"
                    anchors.centerIn: parent
                    visible: qrCode.empty
                    spacing: 8
                    BusyIndicator {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 28
                        Layout.preferredHeight: 28
                        padding: 0
                        running: parent.visible
                    }
                    PageText {
                        Layout.alignment: Qt.AlignHCenter
                        text: "正在获取微信收款二维码…"
                        size: 11
                        color: Theme.sub
                    }
                }
            }

            PageText {
                objectName: "payStatus"
                visible: !sheet.billing.paid
                Layout.alignment: Qt.AlignHCenter
                text: sheet.billing.payStatus
                size: 12
                font.weight: Font.DemiBold
                color: Theme.sub
            }
            PageText {
                objectName: "countdown"
                visible: !sheet.billing.paid
                Layout.alignment: Qt.AlignHCenter
                text: sheet.billing.countdownText
                size: 11
                color: Theme.sub
            }
            RowLayout {
                visible: !sheet.billing.paid
                Layout.alignment: Qt.AlignHCenter
                spacing: 10
                BillingButton {
                    objectName: "copyButton"
                    text: "复制支付链接"
                    size: 12
                    textColor: Theme.sub
                    fillColor: Theme.field
                    sidePadding: 14
                    onClicked: sheet.billing.copyCodeUrl()
                }
                BillingButton {
                    objectName: "cancelButton"
                    text: "取消"
                    size: 12
                    textColor: Theme.sub
                    strokeColor: Theme.hair
                    strokeWidth: 1
                    sidePadding: 20
                    onClicked: sheet.billing.cancelPay()
                }
            }
            PageText {
                objectName: "payNote"
                visible: !sheet.billing.paid
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: 260
                text: "请用微信「扫一扫」支付；code_url 仅在本机转成二维码，不发给任何第三方。"
                size: 10
                color: Theme.sub
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}
