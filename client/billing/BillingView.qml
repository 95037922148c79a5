import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The billing page: plan and points, the plans and point packs on sale, what
// each action costs, the latest orders and the points ledger, and the payment
// sheet with its WeChat Pay QR code. Everything it shows is read from its own
// model, made anew for every showing; close() asks for the workbench again.
Item {
    id: root
    objectName: "billingView"

    signal close()

    // The seller's session, handed by the shell.
    required property SignedInSession session
    readonly property BillingModel m: BillingModel { session: root.session }

    implicitWidth: 1360
    implicitHeight: 860

    Component.onCompleted: {
        m.loadAccount()
        m.loadOrders()
    }

    // Sizes are points of the design; fonts take them as pixels.
    component UiText: Text {
        property real size: 12
        font.family: Theme.fontFamily
        font.pointSize: size * 72 / (Screen.logicalPixelDensity > 0 ? Screen.logicalPixelDensity * 25.4 : 96)
        color: Theme.ink
        textFormat: Text.PlainText
    }

    // A plain button: its label on its own background is the whole button.
    component PlainButton: Button {
        id: plain
        property real size: 12
        property int weight: Font.DemiBold
        property color textColor: Theme.sub
        property color fillColor: "transparent"
        property color strokeColor: "transparent"
        property real strokeWidth: 0
        property real radius: 8
        property real sidePadding: 14
        implicitHeight: 34
        implicitWidth: label.implicitWidth + 2 * sidePadding
        padding: 0
        // Dimmed while disabled, but not under the payment sheet's backdrop.
        opacity: enabled || root.m.payOpen ? 1 : 0.45
        background: Rectangle {
            radius: plain.radius
            color: plain.fillColor
            border.color: plain.strokeColor
            border.width: plain.strokeWidth
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: "black"
                opacity: plain.down ? 0.08 : plain.hovered ? 0.03 : 0
            }
            FocusRing {
                owner: plain
                controlRadius: plain.radius
            }
        }
        contentItem: UiText {
            id: label
            text: plain.text
            size: plain.size
            font.weight: plain.weight
            color: plain.textColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    // Background of one row of a rounded list: the first and the last row
    // round their outer corners, so the list looks clipped to its outline.
    component RowBackground: Item {
        property bool first: false
        property bool last: false
        property color fill: "white"
        Rectangle {
            anchors.fill: parent
            radius: parent.first || parent.last ? 12 : 0
            color: parent.fill
        }
        // Squares the corners on the inner side of a rounded row.
        Rectangle {
            visible: (parent.first || parent.last) && !(parent.first && parent.last)
            x: 0
            width: parent.width
            y: parent.first ? parent.height / 2 : 0
            height: parent.height / 2
            color: parent.fill
        }
    }

    // The 1-point hair outline over a rounded list.
    component ListOutline: Rectangle {
        radius: 12
        color: "transparent"
        border.color: Theme.hair
        border.width: 1
    }

    // A section's heading with its note under it.
    component SectionHead: Column {
        property alias heading: headingText.text
        property alias note: noteText.text
        spacing: 3
        UiText {
            id: headingText
            size: 15
            font.weight: Font.ExtraBold
        }
        UiText {
            id: noteText
            width: parent.width
            size: 11.5
            color: Theme.sub
            wrapMode: Text.Wrap
        }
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

    component SectionHeading: UiText {
        size: 15
        font.weight: Font.ExtraBold
    }

    component StatusStat: ColumnLayout {
        property alias label: statLabel.text
        property alias value: statValue.text
        property bool accent: false
        spacing: 3
        Layout.rightMargin: 26
        UiText {
            id: statLabel
            size: 11
            color: Theme.sub
        }
        UiText {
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
                UiText {
                    anchors.centerIn: parent
                    text: "映"
                    size: 18
                    font.weight: Font.ExtraBold
                    color: "white"
                }
            }
            UiText {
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
                UiText {
                    id: pillText
                    objectName: "pillText"
                    anchors.centerIn: parent
                    text: root.m.tierName + " · " + root.m.userPoints + " 积分"
                    size: 12
                    font.weight: Font.Bold
                    color: Theme.brand
                }
            }
            PlainButton {
                objectName: "backButton"
                text: "← 返回工作台"
                size: 12
                weight: Font.DemiBold
                textColor: Theme.sub
                sidePadding: 0
                implicitHeight: 28
                onClicked: root.close()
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

                // Status band.
                Rectangle {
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
                            value: root.m.tierName
                        }
                        StatusDivider {}
                        StatusStat {
                            objectName: "pointsStat"
                            label: "剩余积分"
                            value: "" + root.m.userPoints
                            accent: true
                        }
                        StatusDivider {
                            objectName: "usedDivider"
                            visible: root.m.quota > 0
                        }
                        StatusStat {
                            objectName: "usedStat"
                            visible: root.m.quota > 0
                            label: "本月已用"
                            value: "" + root.m.usedThisMonth
                        }
                        Item { Layout.fillWidth: true }
                    }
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
                                Rectangle {
                                    id: tierCard
                                    objectName: "tierCard_" + tierSlot.modelData.key
                                    width: parent.width
                                    height: Math.max(240, tierColumn.implicitHeight + 4 + tierBuy.height + 32)
                                    anchors.verticalCenter: parent.verticalCenter
                                    radius: 14
                                    color: "white"
                                    border.color: tierSlot.modelData.featured ? Theme.brand : Theme.hair
                                    border.width: tierSlot.modelData.featured ? 2 : 1

                                    Column {
                                        id: tierColumn
                                        x: 16
                                        y: 16
                                        width: parent.width - 32
                                        spacing: 10
                                        Row {
                                            spacing: 8
                                            UiText {
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: tierSlot.modelData.name
                                                size: 15
                                                font.weight: Font.ExtraBold
                                            }
                                            Rectangle {
                                                objectName: "badge"
                                                anchors.verticalCenter: parent.verticalCenter
                                                visible: tierSlot.modelData.featured
                                                width: badgeText.implicitWidth + 12
                                                height: badgeText.implicitHeight + 4
                                                radius: height / 2
                                                color: Theme.brand
                                                UiText {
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
                                            UiText {
                                                anchors.baseline: tierPrice.baseline
                                                text: "¥"
                                                size: 13
                                                font.weight: Font.Bold
                                                color: Theme.brand
                                            }
                                            UiText {
                                                id: tierPrice
                                                objectName: "price"
                                                text: "" + tierSlot.modelData.price
                                                size: 28
                                                font.weight: Font.ExtraBold
                                                color: Theme.brand
                                            }
                                            UiText {
                                                anchors.baseline: tierPrice.baseline
                                                text: "/月"
                                                size: 11
                                                color: Theme.sub
                                            }
                                        }
                                        Repeater {
                                            model: tierSlot.modelData.features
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
                                                UiText {
                                                    objectName: "feature"
                                                    width: featureLine.width - 16
                                                    text: featureLine.modelData
                                                    size: 11.5
                                                    wrapMode: Text.Wrap
                                                }
                                            }
                                        }
                                    }
                                    PlainButton {
                                        id: tierBuy
                                        objectName: "buyButton"
                                        x: 16
                                        width: parent.width - 32
                                        anchors.bottom: parent.bottom
                                        anchors.bottomMargin: 16
                                        implicitHeight: 40
                                        text: "开通" + tierSlot.modelData.name
                                        size: 13
                                        weight: Font.Bold
                                        textColor: "white"
                                        fillColor: Theme.brand
                                        radius: 10
                                        enabled: !root.m.busy
                                        onClicked: root.m.buyTier(tierSlot.modelData)
                                    }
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
                                Rectangle {
                                    objectName: "packCard_" + packSlot.modelData.id
                                    width: parent.width
                                    height: packColumn.implicitHeight + 28
                                    anchors.verticalCenter: parent.verticalCenter
                                    radius: 14
                                    color: Theme.field

                                    Column {
                                        id: packColumn
                                        x: 14
                                        y: 14
                                        width: parent.width - 28
                                        spacing: 8
                                        UiText {
                                            objectName: "points"
                                            text: packSlot.modelData.points + " 积分"
                                            size: 17
                                            font.weight: Font.ExtraBold
                                        }
                                        UiText {
                                            width: parent.width
                                            text: packSlot.modelData.name
                                            size: 11
                                            color: Theme.sub
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                        }
                                        Row {
                                            spacing: 2
                                            UiText {
                                                anchors.baseline: packPrice.baseline
                                                text: "¥"
                                                size: 12
                                                font.weight: Font.Bold
                                                color: Theme.brand
                                            }
                                            UiText {
                                                id: packPrice
                                                objectName: "price"
                                                text: "" + packSlot.modelData.price
                                                size: 22
                                                font.weight: Font.ExtraBold
                                                color: Theme.brand
                                            }
                                        }
                                        PlainButton {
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
                                            enabled: !root.m.busy
                                            onClicked: root.m.buyPackage(packSlot.modelData)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                // Cost table.
                ColumnLayout {
                    objectName: "costTable"
                    Layout.fillWidth: true
                    spacing: 10
                    SectionHeading { text: "每项功能消耗" }
                    Item {
                        Layout.fillWidth: true
                        Layout.preferredHeight: costRows.implicitHeight
                        ColumnLayout {
                            id: costRows
                            anchors.left: parent.left
                            anchors.right: parent.right
                            spacing: 0
                            Repeater {
                                model: root.m.costs
                                delegate: Item {
                                    id: costRow
                                    required property var modelData
                                    required property int index
                                    objectName: "costRow_" + index
                                    Layout.fillWidth: true
                                    Layout.preferredHeight: 38
                                    RowBackground {
                                        anchors.fill: parent
                                        first: costRow.index === 0
                                        last: costRow.index === root.m.costs.length - 1
                                        fill: costRow.index % 2 === 0 ? Theme.field : "white"
                                    }
                                    RowLayout {
                                        anchors.fill: parent
                                        anchors.leftMargin: 14
                                        anchors.rightMargin: 14
                                        spacing: 8
                                        UiText {
                                            text: costRow.modelData.feature
                                            size: 12.5
                                        }
                                        Item { Layout.fillWidth: true }
                                        UiText {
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
                        ListOutline { anchors.fill: parent }
                    }
                }

                // Orders.
                ColumnLayout {
                    objectName: "ordersSection"
                    visible: root.m.orders.length > 0
                    Layout.fillWidth: true
                    spacing: 10
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        SectionHeading { text: "订单记录" }
                        Item { Layout.fillWidth: true }
                        PlainButton {
                            objectName: "exportButton"
                            text: "导出订单流水"
                            implicitHeight: 26
                            size: 11
                            weight: Font.DemiBold
                            textColor: Theme.sub
                            fillColor: Theme.field
                            radius: 7
                            sidePadding: 10
                            onClicked: root.m.exportOrders()
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.preferredHeight: orderRows.implicitHeight
                        ColumnLayout {
                            id: orderRows
                            anchors.left: parent.left
                            anchors.right: parent.right
                            spacing: 0
                            Repeater {
                                model: root.m.orders
                                delegate: Item {
                                    id: orderRow
                                    required property var modelData
                                    required property int index
                                    objectName: "orderRow_" + index
                                    Layout.fillWidth: true
                                    Layout.preferredHeight: 46
                                    RowBackground {
                                        anchors.fill: parent
                                        first: orderRow.index === 0
                                        last: orderRow.index === root.m.orders.length - 1
                                        fill: orderRow.index % 2 === 0 ? Theme.field : "white"
                                    }
                                    RowLayout {
                                        anchors.fill: parent
                                        anchors.leftMargin: 14
                                        anchors.rightMargin: 14
                                        spacing: 10
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            spacing: 2
                                            UiText {
                                                objectName: "title"
                                                Layout.fillWidth: true
                                                text: orderRow.modelData.title
                                                size: 12.5
                                                font.weight: Font.DemiBold
                                                elide: Text.ElideRight
                                                maximumLineCount: 1
                                            }
                                            UiText {
                                                objectName: "time"
                                                visible: text.length > 0
                                                text: orderRow.modelData.time
                                                size: 10
                                                color: Theme.sub
                                            }
                                        }
                                        UiText {
                                            objectName: "amount"
                                            text: "¥" + orderRow.modelData.amount
                                            size: 13
                                            font.weight: Font.Bold
                                        }
                                        UiText {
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
                                        PlainButton {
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
                                            enabled: !root.m.busy
                                            onClicked: root.m.reopenOrder(orderRow.modelData)
                                        }
                                    }
                                }
                            }
                        }
                        ListOutline { anchors.fill: parent }
                    }
                }

                // Points ledger.
                ColumnLayout {
                    objectName: "ledgerSection"
                    visible: root.m.ledger.length > 0
                    Layout.fillWidth: true
                    spacing: 10
                    SectionHeading { text: "上新积分流水" }
                    Item {
                        Layout.fillWidth: true
                        Layout.preferredHeight: ledgerRows.implicitHeight
                        ColumnLayout {
                            id: ledgerRows
                            anchors.left: parent.left
                            anchors.right: parent.right
                            spacing: 0
                            Repeater {
                                model: root.m.ledger
                                delegate: Item {
                                    id: ledgerRow
                                    required property var modelData
                                    required property int index
                                    objectName: "ledgerRow_" + index
                                    Layout.fillWidth: true
                                    Layout.preferredHeight: 42
                                    RowBackground {
                                        anchors.fill: parent
                                        first: ledgerRow.index === 0
                                        last: ledgerRow.index === root.m.ledger.length - 1
                                        fill: ledgerRow.index % 2 === 0 ? Theme.field : "white"
                                    }
                                    RowLayout {
                                        anchors.fill: parent
                                        anchors.leftMargin: 14
                                        anchors.rightMargin: 14
                                        spacing: 10
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            spacing: 2
                                            UiText {
                                                objectName: "kind"
                                                Layout.fillWidth: true
                                                text: ledgerRow.modelData.note.length > 0
                                                      ? ledgerRow.modelData.type + " · " + ledgerRow.modelData.note
                                                      : ledgerRow.modelData.type
                                                size: 12
                                                elide: Text.ElideRight
                                                maximumLineCount: 1
                                            }
                                            UiText {
                                                objectName: "time"
                                                visible: text.length > 0
                                                text: ledgerRow.modelData.time
                                                size: 10
                                                color: Theme.sub
                                            }
                                        }
                                        UiText {
                                            objectName: "change"
                                            text: (ledgerRow.modelData.change > 0 ? "+" : "") + ledgerRow.modelData.change
                                            size: 12.5
                                            font.weight: Font.Bold
                                            color: ledgerRow.modelData.change < 0 ? Theme.brand : Theme.success
                                        }
                                        UiText {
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
                        ListOutline { anchors.fill: parent }
                    }
                }
            }
        }
    }

    // ---- Payment sheet ----------------------------------------------------
    Item {
        id: payOverlay
        objectName: "payOverlay"
        anchors.fill: parent
        visible: root.m.payOpen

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
                UiText {
                    objectName: "payTitle"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: 300
                    text: root.m.payTitle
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
                    UiText {
                        objectName: "payAmount"
                        text: "¥" + root.m.payAmount
                        size: 24
                        font.weight: Font.ExtraBold
                        color: Theme.brand
                    }
                    Rectangle {
                        Layout.preferredWidth: giveText.implicitWidth + 16
                        Layout.preferredHeight: giveText.implicitHeight + 6
                        radius: height / 2
                        color: Theme.brand
                        UiText {
                            id: giveText
                            objectName: "payGive"
                            anchors.centerIn: parent
                            text: "+" + root.m.payGive + " 积分"
                            size: 12
                            font.weight: Font.Bold
                            color: "white"
                        }
                    }
                }

                // Paid: the check mark in place of the code.
                Item {
                    objectName: "paidBlock"
                    visible: root.m.paid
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
                        UiText {
                            Layout.alignment: Qt.AlignHCenter
                            text: "支付成功，积分已到账"
                            size: 13
                            font.weight: Font.Bold
                        }
                    }
                }

                Rectangle {
                    objectName: "codeArea"
                    visible: !root.m.paid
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
                        image: root.m.qrImage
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
                        UiText {
                            Layout.alignment: Qt.AlignHCenter
                            text: "正在获取微信收款二维码…"
                            size: 11
                            color: Theme.sub
                        }
                    }
                }

                UiText {
                    objectName: "payStatus"
                    visible: !root.m.paid
                    Layout.alignment: Qt.AlignHCenter
                    text: root.m.payStatus
                    size: 12
                    font.weight: Font.DemiBold
                    color: Theme.sub
                }
                UiText {
                    objectName: "countdown"
                    visible: !root.m.paid
                    Layout.alignment: Qt.AlignHCenter
                    text: root.m.countdownText
                    size: 11
                    color: Theme.sub
                }
                RowLayout {
                    visible: !root.m.paid
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 10
                    PlainButton {
                        objectName: "copyButton"
                        text: "复制支付链接"
                        size: 12
                        textColor: Theme.sub
                        fillColor: Theme.field
                        sidePadding: 14
                        onClicked: root.m.copyCodeUrl()
                    }
                    PlainButton {
                        objectName: "cancelButton"
                        text: "取消"
                        size: 12
                        textColor: Theme.sub
                        strokeColor: Theme.hair
                        strokeWidth: 1
                        sidePadding: 20
                        onClicked: root.m.cancelPay()
                    }
                }
                UiText {
                    objectName: "payNote"
                    visible: !root.m.paid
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
        UiText {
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
