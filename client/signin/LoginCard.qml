import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The sign-in card: the tab switch (code or password), the form's rows, the
// button that signs in or registers, the switch between the two, and the
// model's message under it. Every label, row and enabled state comes from
// the model.
Rectangle {
    id: card
    required property LoginModel model
    readonly property bool registering: model.mode === LoginModel.Register

    objectName: "card"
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

        // Centred with Text.AlignHCenter, the same flag as Qt.AlignHCenter:
        // the card looks up none of the Qt namespace's enumerations, whose
        // first lookup in the client costs its first frame milliseconds.
        ColumnLayout {
            objectName: "header"
            Layout.fillWidth: true
            spacing: 8
            PageText {
                objectName: "title"
                Layout.alignment: Text.AlignHCenter
                text: "映岚 AI"
                size: 26
                font.weight: Font.ExtraBold
                color: Theme.brand
            }
            PageText {
                objectName: "subtitle"
                Layout.fillWidth: true
                text: card.registering ? "注册后默认开通入门版会员，赠送 50 上新积分，可继续充值积分包"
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
            visible: !card.registering
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.preferredHeight: 34 + 8
            radius: 10
            color: Theme.field
            RowLayout {
                anchors.fill: parent
                anchors.margins: 4
                spacing: 6
                LoginTab {
                    objectName: "tabCode"
                    text: "验证码登录"
                    selected: card.model.tab === LoginModel.Code
                    onClicked: {
                        card.model.tab = LoginModel.Code
                        card.model.toast = ""
                    }
                }
                LoginTab {
                    objectName: "tabPwd"
                    text: "密码登录"
                    selected: card.model.tab === LoginModel.Pwd
                    onClicked: {
                        card.model.tab = LoginModel.Pwd
                        card.model.toast = ""
                    }
                }
            }
        }
        Item {
            objectName: "registerGap"
            visible: card.registering
            Layout.topMargin: 20
            Layout.preferredHeight: 4
            Layout.fillWidth: true
        }

        ColumnLayout {
            objectName: "rows"
            Layout.fillWidth: true
            Layout.topMargin: card.registering ? 0 : 18
            spacing: 12

            LoginFieldBox {
                objectName: "phoneRow"
                Layout.fillWidth: true
                label: "手机号"
                focused: phoneField.activeFocus
                LoginTextField {
                    id: phoneField
                    objectName: "phoneField"
                    placeholderText: "请输入手机号"
                    text: card.model.phone
                    onTextEdited: card.model.phone = text
                }
            }
            LoginFieldBox {
                objectName: "codeRow"
                visible: card.model.needCode
                Layout.fillWidth: true
                label: "短信验证码"
                focused: codeField.activeFocus
                LoginTextField {
                    id: codeField
                    objectName: "codeField"
                    placeholderText: "6 位验证码"
                    text: card.model.code
                    onTextEdited: card.model.code = text
                }
                TextLinkButton {
                    objectName: "sendCodeButton"
                    text: card.model.countdown > 0 ? card.model.countdown + "s" : "获取验证码"
                    size: 12
                    weight: Font.DemiBold
                    textColor: card.model.countdown > 0 ? Theme.sub : Theme.brand
                    enabled: card.model.countdown === 0
                    onClicked: card.model.sendCode()
                }
            }
            LoginFieldBox {
                objectName: "passwordRow"
                visible: card.model.needPwd
                Layout.fillWidth: true
                label: card.registering ? "设置登录密码" : "登录密码"
                focused: passwordField.activeFocus
                LoginTextField {
                    id: passwordField
                    objectName: "passwordField"
                    placeholderText: "至少 6 位密码"
                    echoMode: card.model.showPwd ? TextInput.Normal : TextInput.Password
                    passwordCharacter: "•"
                    text: card.model.password
                    onTextEdited: card.model.password = text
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
                    Accessible.name: card.model.showPwd ? "隐藏密码" : "显示密码"
                    contentItem: Item {
                        SymbolIcon {
                            objectName: "eyeIcon"
                            anchors.centerIn: parent
                            width: 16
                            height: 16
                            source: card.model.showPwd ? "qrc:/icons/signin-eye-slash.svg" : "qrc:/icons/signin-eye.svg"
                        }
                    }
                    onClicked: card.model.showPwd = !card.model.showPwd
                }
            }
            RowLayout {
                objectName: "rememberRow"
                visible: card.model.needPwd && !card.registering
                Layout.fillWidth: true
                CheckBox {
                    id: rememberBox
                    objectName: "rememberBox"
                    text: "记住密码（系统密钥环）"
                    checked: card.model.rememberPwd
                    onToggled: card.model.rememberPwd = checked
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
                    contentItem: PageText {
                        leftPadding: rememberBox.indicator.width + rememberBox.spacing
                        text: rememberBox.text
                        size: 11
                        color: Theme.sub
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                Item { Layout.fillWidth: true }
                TextLinkButton {
                    objectName: "forgotButton"
                    text: "忘记密码？"
                    size: 11
                    textColor: Theme.brand
                    onClicked: card.model.toast = "可用验证码登录后，在账户设置里重置密码；或联系客服"
                }
            }
        }

        Button {
            id: primaryButton
            objectName: "primaryButton"
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.preferredHeight: 46
            enabled: !card.model.loading
            text: card.model.loading ? "请稍候…" : card.registering ? "注册并进入工作台" : "进入映岚AI工作台"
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
                        visible: card.model.loading
                        running: card.model.loading
                        width: 18
                        height: 18
                        padding: 0
                        anchors.verticalCenter: parent.verticalCenter
                        palette.dark: "white"
                    }
                    PageText {
                        objectName: "primaryLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: primaryButton.text
                        size: 15
                        font.weight: Font.Bold
                        color: "white"
                    }
                }
            }
            onClicked: card.model.submit()
        }

        Row {
            objectName: "modeToggle"
            Layout.alignment: Text.AlignHCenter
            Layout.topMargin: 14
            spacing: 4
            PageText {
                objectName: "modePrompt"
                anchors.verticalCenter: parent.verticalCenter
                text: card.registering ? "已有账号？" : "还没有账号？"
                size: 12
                color: Theme.sub
            }
            TextLinkButton {
                objectName: "modeLink"
                anchors.verticalCenter: parent.verticalCenter
                text: card.registering ? "去登录" : "去注册"
                size: 12
                weight: Font.Bold
                textColor: Theme.brand
                onClicked: {
                    card.model.mode = card.registering ? LoginModel.Login : LoginModel.Register
                    card.model.toast = ""
                }
            }
        }

        PageText {
            objectName: "toast"
            visible: card.model.toast.length > 0
            Layout.fillWidth: true
            Layout.topMargin: 12
            text: card.model.toast
            size: 11.5
            color: Theme.ink
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
