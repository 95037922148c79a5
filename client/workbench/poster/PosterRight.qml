import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The right column of the poster tool: the layout style, the poster texts and
// the generate and export buttons.
ToolColumn {
    id: root
    required property PosterTool tool
    // The product's title and subtitle.
    required property WorkbenchProduct product
    required property ImageRuns runs

    SectionTitle { text: "活动海报" }
    PanelNote { text: "用当前商品素材 + 文案，生成一张 3:4 的促销/上新活动海报。文案在「标题卖点」或右侧编辑。" }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        PageText {
            text: "海报版式"
            size: 11
            font.weight: Font.DemiBold
            color: Theme.sub
        }
        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 6
            rowSpacing: 6
            Repeater {
                model: root.tool.posterStyles
                delegate: Button {
                    id: chip
                    required property var modelData
                    readonly property bool selected: root.tool.posterStyle === modelData.key
                    objectName: "posterStyle:" + modelData.key
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.minimumWidth: 10
                    implicitHeight: 32
                    padding: 0
                    checked: selected
                    focusPolicy: Qt.TabFocus
                    text: modelData.name
                    background: Rectangle {
                        radius: 8
                        color: chip.selected ? Theme.alpha(Theme.brand, 0.1) : Theme.field
                        border.width: 1
                        border.color: chip.selected ? Theme.brand : Theme.hair
                        FocusRing {
                            owner: chip
                            controlRadius: 8
                            inset: 2
                        }
                    }
                    contentItem: PageText {
                        text: chip.text
                        size: 11.5
                        font.weight: Font.Bold
                        color: chip.selected ? Theme.brand : Theme.sub
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        opacity: chip.down ? 0.7 : 1
                    }
                    onClicked: root.tool.posterStyle = modelData.key
                }
            }
        }
    }

    LabeledField {
        objectName: "posterTitleField"
        Layout.fillWidth: true
        label: "主标题"
        text: root.product.title
        onEdited: text => root.product.title = text
    }
    LabeledField {
        objectName: "posterSubtitleField"
        Layout.fillWidth: true
        label: "副标题"
        text: root.product.subtitle
        onEdited: text => root.product.subtitle = text
    }

    PrimaryButton {
        objectName: "posterGenerateButton"
        Layout.fillWidth: true
        text: root.runs.generating ? "生成中…" : "生成活动海报"
        enabled: !root.runs.generating
        onClicked: root.tool.generatePoster()
    }
    ExportButton {
        objectName: "posterExportButton"
        Layout.fillWidth: true
        text: "导出海报"
        enabled: root.tool.posterImage !== ""
        onClicked: root.tool.exportPoster()
    }
}
