import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The main-image tool's generation parameters: the reference strength, what
// to keep of the product, an extra requirement and the switches.
ColumnLayout {
    id: group
    required property MainImageTool tool
    // Whether the platform is TikTok.
    required property bool tikTok

    Layout.fillWidth: true
    spacing: 16

    // 11-13. Parameters
    SectionTitle { text: "生成参数" }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        PageText {
            text: "参考强度"
            size: 11.5
            color: Theme.sub
        }
        Slider {
            id: strength
            objectName: "strengthSlider"
            Layout.fillWidth: true
            from: 0
            to: 100
            value: group.tool.refStrength
            onMoved: group.tool.refStrength = Math.trunc(value)
            background: Rectangle {
                x: strength.leftPadding
                y: strength.topPadding + strength.availableHeight / 2 - height / 2
                width: strength.availableWidth
                height: 4
                radius: 2
                color: Theme.hair
                Rectangle {
                    width: strength.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: Theme.brand
                }
            }
            handle: Rectangle {
                x: strength.leftPadding + strength.visualPosition * (strength.availableWidth - width)
                y: strength.topPadding + strength.availableHeight / 2 - height / 2
                width: 16
                height: 16
                radius: 8
                color: "white"
                border.width: 1
                border.color: Qt.rgba(0, 0, 0, 0.15)
                FocusRing {
                    owner: strength
                    controlRadius: 8
                    inset: 2
                }
            }
        }
        PageText {
            objectName: "strengthValue"
            Layout.preferredWidth: 38
            horizontalAlignment: Text.AlignHCenter
            text: group.tool.refStrength + "%"
            size: 11.5
            font.weight: Font.Bold
        }
    }
    PageText {
        objectName: "strengthWord"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignRight
        text: group.tool.refStrengthWord
        size: 10.5
        color: Theme.sub
    }

    // 14. Keep strategy
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldCaption { text: "保留策略" }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: group.tool.keepOptions
                delegate: KeepChip {
                    required property var modelData
                    objectName: "keepChip:" + modelData.key
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    tool: group.tool
                    option: modelData
                }
            }
        }
        PageText {
            objectName: "keepCaption"
            text: group.tool.keepObj.desc
            size: 10
            color: Theme.sub
        }
    }

    // 15. Custom requirement
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldCaption { text: "补充生成要求" }
        PanelTextField {
            objectName: "customPromptField"
            Layout.fillWidth: true
            placeholderText: "例如：改成拼多多强促销风 / 加夏日场景"
            text: group.tool.customPrompt
            onTextEdited: group.tool.customPrompt = text
        }
    }

    // 16-18. Switches
    PanelSwitch {
        objectName: "withTextSwitch"
        Layout.fillWidth: true
        text: "主图带卖点文字"
        checked: group.tool.withText
        onToggled: group.tool.withText = checked
    }
    PanelSwitch {
        objectName: "batchAnchorSwitch"
        Layout.fillWidth: true
        text: "统一风格（用已生成图作风格锚）"
        checked: group.tool.batchAnchor
        onToggled: group.tool.batchAnchor = checked
    }
    PanelSwitch {
        objectName: "tkUGCSwitch"
        Layout.fillWidth: true
        visible: group.tikTok
        text: "TikTok UGC 生活方式"
        checked: group.tool.tkUGC
        onToggled: group.tool.tkUGC = checked
    }
}
