import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The sign-in page: the showcase panel on the left, the sign-in card on the
// right. Every label, row and enabled state comes from the page's own model;
// success() is emitted once a sign-in or registration has stored the session.
Item {
    id: root
    objectName: "loginView"

    signal success()

    // The seller's session, handed by the shell; a sign-in fills it.
    required property SignedInSession session
    readonly property LoginModel m: LoginModel { session: root.session }
    readonly property bool registering: m.mode === LoginModel.Register

    implicitWidth: 960
    implicitHeight: 680

    // The remembered sign-in is asked of the keyring once the page has been
    // drawn: the first frame never waits for the Secret Service.
    Connections {
        target: root.Window.window
        enabled: !root.m.rememberedAsked
        function onAfterRendering() { root.m.loadRemembered() }
    }

    // Sizes below are in points of the design; fonts take them as pixels.
    component UiText: Text {
        property real size: 12
        font.family: Theme.fontFamily
        font.pointSize: size * 72 / (Screen.logicalPixelDensity > 0 ? Screen.logicalPixelDensity * 25.4 : 96)
        color: Theme.ink
        textFormat: Text.PlainText
    }

    // One picture of the before/after block with its label badge.
    component ShowcaseTile: Item {
        property alias source: picture.source
        property alias hasPicture: picture.hasPicture
        property alias leftRadius: picture.leftRadius
        property alias rightRadius: picture.rightRadius
        property alias label: badgeText.text
        property alias tint: badge.color
        clip: true
        CoverPicture {
            id: picture
            anchors.fill: parent
            fallbackColor: Theme.field
        }
        Rectangle {
            id: badge
            x: 8
            y: 8
            width: badgeText.implicitWidth + 16
            height: badgeText.implicitHeight + 6
            radius: 6
            UiText {
                id: badgeText
                anchors.centerIn: parent
                size: 10
                font.weight: Font.Bold
                color: "white"
            }
        }
    }

    component StepChip: Rectangle {
        id: chip
        property alias number: numberText.text
        property alias step: stepText.text
        implicitHeight: 21 + 18
        radius: 12
        color: Qt.rgba(1, 1, 1, 0.13)
        border.color: Qt.rgba(1, 1, 1, 0.24)
        border.width: 1
        Row {
            anchors.centerIn: parent
            spacing: 6
            Rectangle {
                width: 21
                height: 21
                radius: 7
                color: "white"
                UiText {
                    id: numberText
                    anchors.centerIn: parent
                    size: 11
                    font.weight: Font.Black
                    color: Theme.brand
                }
            }
            UiText {
                id: stepText
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, chip.width - 20 - 21 - 6)
                size: 11
                font.weight: Font.Bold
                color: "white"
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    // A labelled input box of the card; its children form the box's row.
    component FieldBox: ColumnLayout {
        property alias label: labelText.text
        property bool focused: false
        default property alias content: boxRow.data
        spacing: 6
        UiText {
            id: labelText
            size: 11.5
            font.weight: Font.DemiBold
            color: Theme.sub
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 42
            radius: 10
            color: Theme.field
            border.width: 1
            border.color: parent.focused ? Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.45) : Theme.hair
            RowLayout {
                id: boxRow
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 8
            }
        }
    }

    component CardField: TextField {
        Layout.fillWidth: true
        Layout.fillHeight: true
        padding: 0
        verticalAlignment: TextInput.AlignVCenter
        font.family: Theme.fontFamily
        font.pointSize: 15 * 72 / (Screen.logicalPixelDensity > 0 ? Screen.logicalPixelDensity * 25.4 : 96)
        color: Theme.ink
        placeholderTextColor: Qt.rgba(Theme.sub.r, Theme.sub.g, Theme.sub.b, 0.62)
        selectionColor: Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.3)
        selectedTextColor: Theme.ink
        background: null
    }

    // One of the two tiles of the tab switch.
    component TabTile: Button {
        id: tile
        property bool selected: false
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 34
        padding: 0
        checked: selected
        background: Rectangle {
            radius: 8
            color: tile.selected ? "white" : "transparent"
            FocusRing {
                owner: tile
                controlRadius: 8
                inset: 2
            }
        }
        contentItem: UiText {
            text: tile.text
            size: 13
            font.weight: Font.Bold
            color: tile.selected ? Theme.ink : Theme.sub
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    // A plain text button: the label is the whole button.
    component TextButton: Button {
        id: textButton
        property real size: 12
        property color textColor: Theme.brand
        property int weight: Font.Normal
        padding: 0
        background: FocusRing {
            owner: textButton
            controlRadius: 3
        }
        contentItem: UiText {
            text: textButton.text
            size: textButton.size
            font.weight: textButton.weight
            color: textButton.textColor
            opacity: textButton.down ? 0.7 : 1
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    // ---- Showcase panel -------------------------------------------------
    Item {
        id: showcase
        objectName: "showcase"
        width: 540
        height: root.height

        DiagonalGradient {
            anchors.fill: parent
            colors: [Qt.rgba(1.0, 0.569, 0.282, 1), Theme.brand, Qt.rgba(0.855, 0.196, 0.125, 1)]
        }
        BlurredShape {
            id: firstGlow
            x: 340 - extent
            y: -110 - extent
            width: 300 + 2 * extent
            height: 300 + 2 * extent
            color: Qt.rgba(1, 1, 1, 0.12)
            cornerRadius: 150
            blurRadius: 8
        }
        Rectangle {
            x: -120
            y: 380
            width: 280
            height: 280
            radius: 140
            color: Qt.rgba(1, 1, 1, 0.08)
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 44
            spacing: 0

            RowLayout {
                objectName: "brandRow"
                spacing: 10
                Rectangle {
                    Layout.preferredWidth: 38
                    Layout.preferredHeight: 38
                    radius: 11
                    color: Qt.rgba(1, 1, 1, 0.18)
                    border.color: Qt.rgba(1, 1, 1, 0.3)
                    border.width: 1
                    UiText {
                        anchors.centerIn: parent
                        text: "映"
                        size: 19
                        font.weight: Font.Black
                        color: "white"
                    }
                }
                ColumnLayout {
                    spacing: 3
                    RowLayout {
                        spacing: 7
                        UiText {
                            text: "映岚"
                            size: 19
                            font.weight: Font.Black
                            color: "white"
                        }
                        Rectangle {
                            Layout.preferredWidth: chipText.implicitWidth + 12
                            Layout.preferredHeight: chipText.implicitHeight + 4
                            radius: 6
                            color: Qt.rgba(1, 1, 1, 0.18)
                            UiText {
                                id: chipText
                                anchors.centerIn: parent
                                text: "映岚AI矩阵"
                                size: 9
                                font.weight: Font.ExtraBold
                                color: "white"
                            }
                        }
                    }
                    UiText {
                        text: "YINGLAN AI · MAVELO"
                        size: 8.5
                        font.weight: Font.DemiBold
                        font.letterSpacing: 2
                        color: Qt.rgba(1, 1, 1, 0.78)
                    }
                }
            }

            Item { Layout.fillHeight: true; Layout.minimumHeight: 20 }

            UiText {
                id: headline
                objectName: "headline"
                Layout.fillWidth: true
                text: "国内上新、跨境铺货\n一套图文快速开卖"
                size: 28
                font.weight: Font.Black
                color: "white"
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: Math.round(size * 1.3) + 4
            }
            UiText {
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: "面向淘宝/天猫、拼多多、抖店和 TikTok Shop 卖家 —— 少找设计、少返工、少卡英文，一个人也能批量上新。"
                size: 12.5
                color: Qt.rgba(1, 1, 1, 0.86)
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: Math.round(size * 1.4) + 3
            }

            Item {
                id: beforeAfter
                objectName: "beforeAfter"
                Layout.fillWidth: true
                Layout.topMargin: 22
                Layout.preferredHeight: 210

                BlurredShape {
                    anchors.fill: parent
                    anchors.margins: -extent
                    color: Qt.rgba(0, 0, 0, 0.34)
                    cornerRadius: 16
                    blurRadius: 18
                    offsetY: 10
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 16
                    color: "white"
                }
                ShowcaseTile {
                    id: beforeTile
                    objectName: "beforeTile"
                    width: (beforeAfter.width - 2) / 2
                    height: beforeAfter.height
                    source: "qrc:/web/assets/showcase_before.jpg"
                    label: "1688 实拍原图"
                    tint: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.62)
                    leftRadius: 16
                }
                Rectangle {
                    objectName: "beforeAfterBar"
                    x: beforeTile.width
                    width: 2
                    height: beforeAfter.height
                    color: Qt.rgba(1, 1, 1, 0.72)
                }
                ShowcaseTile {
                    objectName: "afterTile"
                    x: beforeTile.width + 2
                    width: beforeTile.width
                    height: beforeAfter.height
                    source: "qrc:/web/assets/showcase_after.jpg"
                    label: "AI 生成主图"
                    tint: Theme.brand
                    rightRadius: 16
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 16
                    color: "transparent"
                    border.color: Qt.rgba(1, 1, 1, 0.28)
                    border.width: 1
                }
            }

            UiText {
                Layout.fillWidth: true
                Layout.topMargin: 10
                text: "随手拍 / 采集图 → 一键生成平台主图 · 保留你的真实商品，只换场景与排版"
                size: 11.5
                color: Qt.rgba(1, 1, 1, 0.88)
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }

            RowLayout {
                objectName: "steps"
                Layout.fillWidth: true
                Layout.topMargin: 16
                spacing: 8
                StepChip { Layout.fillWidth: true; Layout.preferredWidth: 1; number: "1"; step: "传图 / 采集" }
                StepChip { Layout.fillWidth: true; Layout.preferredWidth: 1; number: "2"; step: "AI 提炼卖点" }
                StepChip { Layout.fillWidth: true; Layout.preferredWidth: 1; number: "3"; step: "生成整套 · 导出" }
            }

            Item { Layout.fillHeight: true; Layout.minimumHeight: 20 }

            RowLayout {
                spacing: 8
                SymbolIcon {
                    Layout.preferredWidth: 15
                    Layout.preferredHeight: 15
                    source: "qrc:/icons/signin-seal-check.svg"
                    opacity: 0.9
                }
                UiText {
                    text: "国内主图 · 跨境 Listing · 详情卖点 · 短视频钩子"
                    size: 12
                    color: Qt.rgba(1, 1, 1, 0.9)
                }
            }
        }
    }

    // ---- Right-hand area with the sign-in card --------------------------
    Item {
        id: rightArea
        // Below 900 wide (the window may be as narrow as 820) the card area
        // keeps its 360 and covers the showcase's right edge, so the card's
        // controls are never cut off.
        x: Math.max(0, Math.min(showcase.width, root.width - 360))
        width: Math.max(360, root.width - x)
        height: root.height

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.canvasTop }
                GradientStop { position: 1; color: "white" }
            }
        }

        BlurredShape {
            anchors.fill: card
            anchors.margins: -extent
            color: Qt.rgba(0, 0, 0, 0.06)
            cornerRadius: 18
            blurRadius: 24
            offsetY: 12
        }

        Rectangle {
            id: card
            objectName: "card"
            anchors.centerIn: parent
            width: 360
            height: cardColumn.implicitHeight + 56
            radius: 18
            color: "white"
            border.color: Theme.hair
            border.width: 1

            ColumnLayout {
                id: cardColumn
                x: 28
                y: 28
                width: 304
                spacing: 0

                ColumnLayout {
                    objectName: "header"
                    Layout.fillWidth: true
                    spacing: 8
                    UiText {
                        objectName: "title"
                        Layout.alignment: Qt.AlignHCenter
                        text: "映岚 AI"
                        size: 26
                        font.weight: Font.ExtraBold
                        color: Theme.brand
                    }
                    UiText {
                        objectName: "subtitle"
                        Layout.fillWidth: true
                        text: root.registering ? "注册后默认开通入门版会员，赠送 50 上新积分，可继续充值积分包"
                                               : "登录卖家账号，开始一键上新"
                        size: 12
                        color: Theme.sub
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                }

                Rectangle {
                    id: tabSwitch
                    objectName: "tabSwitch"
                    visible: !root.registering
                    Layout.fillWidth: true
                    Layout.topMargin: 20
                    Layout.preferredHeight: 34 + 8
                    radius: 10
                    color: Theme.field
                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 4
                        spacing: 6
                        TabTile {
                            objectName: "tabCode"
                            text: "验证码登录"
                            selected: root.m.tab === LoginModel.Code
                            onClicked: {
                                root.m.tab = LoginModel.Code
                                root.m.toast = ""
                            }
                        }
                        TabTile {
                            objectName: "tabPwd"
                            text: "密码登录"
                            selected: root.m.tab === LoginModel.Pwd
                            onClicked: {
                                root.m.tab = LoginModel.Pwd
                                root.m.toast = ""
                            }
                        }
                    }
                }
                Item {
                    objectName: "registerGap"
                    visible: root.registering
                    Layout.topMargin: 20
                    Layout.preferredHeight: 4
                    Layout.fillWidth: true
                }

                ColumnLayout {
                    objectName: "rows"
                    Layout.fillWidth: true
                    Layout.topMargin: root.registering ? 0 : 18
                    spacing: 12

                    FieldBox {
                        objectName: "phoneRow"
                        Layout.fillWidth: true
                        label: "手机号"
                        focused: phoneField.activeFocus
                        CardField {
                            id: phoneField
                            objectName: "phoneField"
                            placeholderText: "请输入手机号"
                            text: root.m.phone
                            onTextEdited: root.m.phone = text
                        }
                    }
                    FieldBox {
                        objectName: "codeRow"
                        visible: root.m.needCode
                        Layout.fillWidth: true
                        label: "短信验证码"
                        focused: codeField.activeFocus
                        CardField {
                            id: codeField
                            objectName: "codeField"
                            placeholderText: "6 位验证码"
                            text: root.m.code
                            onTextEdited: root.m.code = text
                        }
                        TextButton {
                            objectName: "sendCodeButton"
                            text: root.m.countdown > 0 ? root.m.countdown + "s" : "获取验证码"
                            size: 12
                            weight: Font.DemiBold
                            textColor: root.m.countdown > 0 ? Theme.sub : Theme.brand
                            enabled: root.m.countdown === 0
                            onClicked: root.m.sendCode()
                        }
                    }
                    FieldBox {
                        objectName: "passwordRow"
                        visible: root.m.needPwd
                        Layout.fillWidth: true
                        label: root.registering ? "设置登录密码" : "登录密码"
                        focused: passwordField.activeFocus
                        CardField {
                            id: passwordField
                            objectName: "passwordField"
                            placeholderText: "至少 6 位密码"
                            echoMode: root.m.showPwd ? TextInput.Normal : TextInput.Password
                            passwordCharacter: "•"
                            text: root.m.password
                            onTextEdited: root.m.password = text
                        }
                        Button {
                            id: eyeButton
                            objectName: "eyeButton"
                            Layout.preferredWidth: 22
                            Layout.fillHeight: true
                            padding: 0
                            background: FocusRing {
                                owner: eyeButton
                                controlRadius: 4
                                inset: -4
                            }
                            Accessible.name: root.m.showPwd ? "隐藏密码" : "显示密码"
                            contentItem: Item {
                                SymbolIcon {
                                    objectName: "eyeIcon"
                                    anchors.centerIn: parent
                                    width: 16
                                    height: 16
                                    source: root.m.showPwd ? "qrc:/icons/signin-eye-slash.svg" : "qrc:/icons/signin-eye.svg"
                                }
                            }
                            onClicked: root.m.showPwd = !root.m.showPwd
                        }
                    }
                    RowLayout {
                        objectName: "rememberRow"
                        visible: root.m.needPwd && !root.registering
                        Layout.fillWidth: true
                        CheckBox {
                            id: rememberBox
                            objectName: "rememberBox"
                            text: "记住密码（系统密钥环）"
                            checked: root.m.rememberPwd
                            onToggled: root.m.rememberPwd = checked
                            padding: 0
                            spacing: 6
                            indicator: SymbolIcon {
                                objectName: "rememberIcon"
                                x: rememberBox.leftPadding
                                y: (rememberBox.height - height) / 2
                                width: 15
                                height: 15
                                source: rememberBox.checked ? "qrc:/icons/signin-checkbox-on.svg"
                                                            : "qrc:/icons/signin-checkbox-off.svg"
                            }
                            background: FocusRing {
                                owner: rememberBox
                                controlRadius: 3
                            }
                            contentItem: UiText {
                                leftPadding: rememberBox.indicator.width + rememberBox.spacing
                                text: rememberBox.text
                                size: 11
                                color: Theme.sub
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                        Item { Layout.fillWidth: true }
                        TextButton {
                            objectName: "forgotButton"
                            text: "忘记密码？"
                            size: 11
                            textColor: Theme.brand
                            onClicked: root.m.toast = "可用验证码登录后，在账户设置里重置密码；或联系客服"
                        }
                    }
                }

                Button {
                    id: primaryButton
                    objectName: "primaryButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    Layout.preferredHeight: 46
                    enabled: !root.m.loading
                    text: root.m.loading ? "请稍候…" : root.registering ? "注册并进入工作台" : "进入映岚AI工作台"
                    background: Rectangle {
                        radius: 12
                        color: primaryButton.down ? Qt.darker(Theme.brand, 1.1)
                                                  : primaryButton.hovered ? Qt.darker(Theme.brand, 1.04) : Theme.brand
                        FocusRing {
                            owner: primaryButton
                            controlRadius: 12
                        }
                    }
                    contentItem: Item {
                        Row {
                            anchors.centerIn: parent
                            spacing: 8
                            BusyIndicator {
                                objectName: "spinner"
                                visible: root.m.loading
                                running: root.m.loading
                                width: 18
                                height: 18
                                padding: 0
                                anchors.verticalCenter: parent.verticalCenter
                                palette.dark: "white"
                            }
                            UiText {
                                objectName: "primaryLabel"
                                anchors.verticalCenter: parent.verticalCenter
                                text: primaryButton.text
                                size: 15
                                font.weight: Font.Bold
                                color: "white"
                            }
                        }
                    }
                    onClicked: root.m.submit(function() { root.success() })
                }

                Row {
                    objectName: "modeToggle"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 14
                    spacing: 4
                    UiText {
                        objectName: "modePrompt"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.registering ? "已有账号？" : "还没有账号？"
                        size: 12
                        color: Theme.sub
                    }
                    TextButton {
                        objectName: "modeLink"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.registering ? "去登录" : "去注册"
                        size: 12
                        weight: Font.Bold
                        textColor: Theme.brand
                        onClicked: {
                            root.m.mode = root.registering ? LoginModel.Login : LoginModel.Register
                            root.m.toast = ""
                        }
                    }
                }

                UiText {
                    objectName: "toast"
                    visible: root.m.toast.length > 0
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    text: root.m.toast
                    size: 11.5
                    color: Theme.ink
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }
}
