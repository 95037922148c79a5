import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The right column of the detail-page tool: plan the five modules, adjust
// each plan line, generate the set, follow its queue, export the long image.
ToolColumn {
    id: root
    required property DetailTool tool
    required property ImageRuns runs
    readonly property bool hasPlan: Object.keys(tool.detailPlan).length > 0

    // Status words and colours of the detail queue; unknown statuses show as they are.
    function detailStatusText(status) {
        switch (status) {
        case "pending": return "待生成"
        case "running": return "生成中"
        case "done": return "已完成"
        case "failed": return "失败"
        case "stopped": return "已停止"
        }
        return status
    }
    function detailStatusColor(status) {
        if (status === "done")
            return Theme.success
        if (status === "running" || status === "failed")
            return Theme.brand
        return Theme.sub
    }

    SectionTitle { text: "详情页长图" }
    PanelNote { text: "AI 按 首屏→卖点→材质→场景→尺寸 逐张 3:4 生成，首屏作风格锚串起后 4 张，再竖拼成详情长图。" }

    FlatButton {
        objectName: "planButton"
        Layout.fillWidth: true
        implicitHeight: 40
        radius: 10
        stroke: Theme.brand
        strokeWidth: 1.2
        size: 12.5
        weight: Font.Bold
        textColor: Theme.brand
        busy: root.tool.detailPlanBusy
        enabled: !root.tool.detailPlanBusy
        text: root.tool.detailPlanBusy ? "规划中…" : "AI 规划（可逐条改）"
        onClicked: root.tool.planDetail()
    }

    ColumnLayout {
        objectName: "planLines"
        visible: root.hasPlan
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: root.tool.detailModules
            delegate: ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 4
                PageText {
                    text: modelData.title
                    size: 10.5
                    font.weight: Font.DemiBold
                    color: Theme.sub
                }
                PanelTextField {
                    objectName: "planLine:" + modelData.key
                    Layout.fillWidth: true
                    size: 11.5
                    implicitHeight: 34
                    leftPadding: 8
                    rightPadding: 8
                    text: root.tool.detailPlan[modelData.key] || ""
                    onTextEdited: root.tool.setDetailPlanText(modelData.key, text)
                }
            }
        }
    }

    // Whose plan it is while another product is open.
    PageText {
        objectName: "detailPlanFrom"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        visible: root.tool.detailPlanFrom !== ""
        Layout.fillWidth: true
        text: root.tool.detailPlanFrom
        size: 11
        color: Theme.sub
        elide: Text.ElideRight
    }

    PrimaryButton {
        objectName: "detailGenerateButton"
        Layout.fillWidth: true
        fill: Theme.success
        text: root.runs.generating ? "生成中…" : "生成整套详情页"
        enabled: !root.runs.generating
        onClicked: root.tool.generateDetailSet()
    }

    ColumnLayout {
        objectName: "detailQueue"
        visible: root.tool.detailQueue.length > 0
        Layout.fillWidth: true
        spacing: 6
        Repeater {
            model: root.tool.detailQueue
            delegate: Rectangle {
                id: row
                required property var modelData
                required property int index
                readonly property string plan: root.tool.detailPlan[modelData.key] || ""
                objectName: "detailQueueRow" + index
                Layout.fillWidth: true
                implicitHeight: rowColumn.implicitHeight + 20
                radius: 8
                color: Theme.field
                ColumnLayout {
                    id: rowColumn
                    x: 10
                    y: 10
                    width: parent.width - 20
                    spacing: 3
                    RowLayout {
                        Layout.fillWidth: true
                        PageText {
                            text: row.modelData.title
                            size: 12
                            font.weight: Font.DemiBold
                        }
                        Item { Layout.fillWidth: true }
                        PageText {
                            objectName: "detailQueueStatus"
                            text: root.detailStatusText(row.modelData.status)
                            size: 10.5
                            font.weight: Font.DemiBold
                            color: root.detailStatusColor(row.modelData.status)
                        }
                    }
                    PageText {
                        visible: row.plan !== ""
                        Layout.fillWidth: true
                        text: row.plan
                        size: 10
                        color: Theme.sub
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }

    ExportButton {
        objectName: "detailExportButton"
        Layout.fillWidth: true
        text: "导出详情长图"
        enabled: root.tool.detailLongImage !== ""
        onClicked: root.tool.exportDetailLong()
    }
}
