import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The right column of the SKU tool: the selected SKU with its name and price,
// the generate and export buttons, the white-background results and the tips.
ToolColumn {
    id: root
    required property SkuTool tool
    required property ImageRuns runs
    readonly property var resultKeys: Object.keys(tool.skuGenerated)

    SectionTitle { text: "SKU 白底生成" }
    PanelNote { text: "从上方拉取到的规格图里选一张，一键生成纯白底电商 SKU 图。" }

    Rectangle {
        objectName: "skuPreview"
        visible: root.tool.skuSelected !== ""
        Layout.fillWidth: true
        Layout.preferredHeight: 120
        radius: 10
        color: Theme.field
        ShotImage {
            anchors.fill: parent
            src: root.tool.skuSelected
            radius: 10
        }
    }
    RowLayout {
        objectName: "skuNameRow"
        visible: root.tool.skuSelected !== "" && (root.tool.skuSelectedName !== "" || root.tool.skuSelectedPrice !== "")
        Layout.fillWidth: true
        PageText {
            objectName: "skuName"
            Layout.fillWidth: true
            text: root.tool.skuSelectedName !== "" ? root.tool.skuSelectedName : "规格图"
            size: 12
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        PageText {
            objectName: "skuPrice"
            visible: root.tool.skuSelectedPrice !== ""
            text: "¥" + root.tool.skuSelectedPrice
            size: 12
            font.weight: Font.Bold
            color: Theme.brand
        }
    }

    PrimaryButton {
        objectName: "skuGenerateButton"
        Layout.fillWidth: true
        text: root.runs.generating ? "生成中…" : "生成白底图"
        enabled: !root.runs.generating && root.tool.skuSelected !== ""
        onClicked: root.tool.generateSkuWhite()
    }
    ExportButton {
        objectName: "skuExportButton"
        Layout.fillWidth: true
        text: root.resultKeys.length === 0 ? "导出白底图" : "导出白底图（" + root.resultKeys.length + " 张）"
        enabled: root.resultKeys.length > 0
        onClicked: root.tool.exportSkuImages()
    }

    SectionTitle {
        visible: root.resultKeys.length > 0
        text: "白底成品"
    }
    // As many columns of at least 84 as fit, 8 apart; each cell centred in its column.
    Grid {
        id: grid
        objectName: "skuResultGrid"
        visible: root.resultKeys.length > 0
        Layout.fillWidth: true
        readonly property int cols: Math.max(1, Math.floor((width + 8) / (84 + 8)))
        readonly property real cellWidth: (width - (cols - 1) * 8) / cols
        columns: cols
        columnSpacing: 8
        rowSpacing: 8
        Repeater {
            model: root.resultKeys
            delegate: Item {
                required property string modelData
                objectName: "skuResultCell"
                width: grid.cellWidth
                height: 84
                Rectangle {
                    anchors.centerIn: parent
                    width: 84
                    height: 84
                    radius: 8
                    color: "white"
                    ShotImage {
                        anchors.fill: parent
                        radius: 8
                        src: (root.tool.skuGenerated[modelData] || { src: "" }).src
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: "transparent"
                        border.width: 1
                        border.color: Theme.hair
                    }
                    Rectangle {
                        anchors { right: parent.right; bottom: parent.bottom; margins: 3 }
                        width: badgeText.implicitWidth + 8
                        height: badgeText.implicitHeight + 2
                        radius: height / 2
                        color: Theme.success
                        PageText {
                            id: badgeText
                            anchors.centerIn: parent
                            text: "AI 白底"
                            size: 8
                            font.weight: Font.Bold
                            color: "white"
                        }
                    }
                }
            }
        }
    }

    Divider {
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
    }
    PageText {
        text: "SKU 图设置要点"
        size: 11
        font.weight: Font.DemiBold
        color: Theme.sub
    }
    Repeater {
        model: ["颜色 / 款式 / 规格严格保持不变", "不加卖点文字、不加水印角标", "加柔和落地投影，纯白 #FFFFFF 背景"]
        delegate: RowLayout {
            required property string modelData
            Layout.fillWidth: true
            spacing: 6
            TintedIcon {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 4
                width: 8
                height: 8
                Layout.preferredWidth: 8
                Layout.preferredHeight: 8
                source: "qrc:/icons/checkmark.svg"
                color: Theme.brand
            }
            PageText {
                Layout.fillWidth: true
                text: modelData
                size: 11
                wrapMode: Text.Wrap
            }
        }
    }
}
