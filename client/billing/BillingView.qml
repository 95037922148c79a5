import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The billing page: plan and points, the plans and point packs on sale, what
// each action costs, the latest orders and the points ledger, and the payment
// sheet with its WeChat Pay QR code. Everything it shows is read from its own
// model, made anew for every showing; the model's close() asks for the
// workbench again.
Item {
    id: root
    objectName: "billingView"

    // The seller's session, handed by the shell.
    required property SignedInSession session
    readonly property BillingModel m: BillingModel { session: root.session }

    implicitWidth: 1360
    implicitHeight: 860

    Component.onCompleted: {
        m.loadAccount()
        m.loadOrders()
    }

    // A row of cards sharing its width equally, 14 apart, each centred
    // vertically in the height of the tallest.
    component CardRow: Row {
        property int count: 1
        readonly property real cardWidth: Math.floor((width - spacing * (count - 1)) / Math.max(1, count))
        spacing: 14
        height: {
            let tallest = 0
            for (let i = 0; i < children.length; ++i) {
                const card = children[i].children[0]
                if (card)
                    tallest = Math.max(tallest, card.height)
            }
            return tallest
        }
    }

    // A section's heading with its note under it.
    component SectionHead: Column {
        property alias heading: headingText.text
        property alias note: noteText.text
        spacing: 3
        BillingHeading { id: headingText }
        PageText {
            id: noteText
            width: parent.width
            size: 11.5
            color: Theme.sub
            wrapMode: Text.Wrap
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        // Under the payment sheet nothing of the page can be reached, by
        // mouse or by keyboard.
        enabled: !root.m.payOpen

        // ---- Header bar ---------------------------------------------------
        RowLayout {
            id: topBar
            objectName: "topBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 54
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            spacing: 12

            Rectangle {
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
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
                text: "套餐与上新积分"
                size: 14
                font.weight: Font.ExtraBold
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                objectName: "pill"
                Layout.preferredHeight: 28
                Layout.preferredWidth: pillText.implicitWidth + 20
                radius: 8
                color: Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.1)
                PageText {
                    id: pillText
                    objectName: "pillText"
                    anchors.centerIn: parent
                    text: root.m.tierName + " · " + root.m.userPoints + " 积分"
                    size: 12
                    font.weight: Font.Bold
                    color: Theme.brand
                }
            }
            BillingButton {
                objectName: "backButton"
                text: "← 返回工作台"
                size: 12
                weight: Font.DemiBold
                textColor: Theme.sub
                sidePadding: 0
                implicitHeight: 28
                onClicked: root.m.close()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.hair
        }

        // ---- Scrolling column --------------------------------------------
        Flickable {
            id: scroller
            objectName: "scroller"
            FocusInView { flickable: scroller }
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: column.implicitHeight + 56
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            ColumnLayout {
                id: column
                objectName: "column"
                width: Math.min(920, scroller.width) - 56
                x: Math.round((scroller.width - width) / 2)
                y: 28
                spacing: 22

                BillingStatusBand {
                    tierName: root.m.tierName
                    userPoints: root.m.userPoints
                    quota: root.m.quota
                    usedThisMonth: root.m.usedThisMonth
                }

                // Plans.
                Column {
                    objectName: "tiersSection"
                    Layout.fillWidth: true
                    spacing: 12
                    SectionHead {
                        width: parent.width
                        heading: "月度套餐"
                        note: "购买后按套餐一次性发放对应积分，按 10 积分 = 1 元 计费；不会自动续费扣款，下月继续用再重新购买即可。"
                    }
                    CardRow {
                        id: tierRow
                        width: parent.width
                        count: root.m.tiers.length
                        Repeater {
                            model: root.m.tiers
                            delegate: Item {
                                id: tierSlot
                                required property var modelData
                                width: tierRow.cardWidth
                                height: tierRow.height
                                PlanCard {
                                    width: parent.width
                                    anchors.verticalCenter: parent.verticalCenter
                                    tier: tierSlot.modelData
                                    busy: root.m.busy
                                    onBuy: root.m.buyTier(tierSlot.modelData)
                                }
                            }
                        }
                    }
                }

                // Point packs.
                Column {
                    objectName: "packagesSection"
                    Layout.fillWidth: true
                    spacing: 12
                    SectionHead {
                        width: parent.width
                        heading: "积分包（单次充值）"
                        note: "不绑定套餐，临时缺积分时按需买一次。"
                    }
                    CardRow {
                        id: packRow
                        width: parent.width
                        count: root.m.packages.length
                        Repeater {
                            model: root.m.packages
                            delegate: Item {
                                id: packSlot
                                required property var modelData
                                width: packRow.cardWidth
                                height: packRow.height
                                PackCard {
                                    width: parent.width
                                    anchors.verticalCenter: parent.verticalCenter
                                    pack: packSlot.modelData
                                    busy: root.m.busy
                                    onBuy: root.m.buyPackage(packSlot.modelData)
                                }
                            }
                        }
                    }
                }

                CostTable { costs: root.m.costs }

                OrderList {
                    orders: root.m.orders
                    busy: root.m.busy
                    onExportOrders: root.m.exportOrders()
                    onReopen: (order) => root.m.reopenOrder(order)
                }

                LedgerList { ledger: root.m.ledger }
            }
        }
    }

    PaymentSheet {
        anchors.fill: parent
        billing: root.m
    }

    // ---- Toast, over everything --------------------------------------------
    Rectangle {
        objectName: "toast"
        visible: root.m.toast.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        // The label always has the widest width; the capsule follows the
        // width its lines take (never the other way round, which would loop).
        width: Math.ceil(toastText.contentWidth) + 32
        height: toastText.height + 20
        radius: height / 2
        color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.9)
        PageText {
            id: toastText
            objectName: "toastText"
            anchors.centerIn: parent
            width: root.width - 80
            text: root.m.toast
            size: 12
            font.weight: Font.DemiBold
            color: "white"
            wrapMode: Text.Wrap
            // A message of more lines is cut at the end of the third.
            maximumLineCount: 3
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
