import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The right column of the video tool: the style and aspect of a product
// video, the buttons that make one for the open product or for every product
// of the list, and the stop button while a job runs.
ToolColumn {
    id: root
    required property VideoTool tool
    required property ProductListModel productList
    readonly property bool busy: tool.videoGenBusy || tool.batchBusy

    component VideoOption: ColumnLayout {
        property alias title: titleText.text
        property alias options: chooser.options
        property alias sel: chooser.sel
        property alias chooserName: chooser.objectName
        signal picked(string value)
        spacing: 6
        PageText {
            id: titleText
            size: 11
            font.weight: Font.DemiBold
            color: Theme.sub
        }
        Segmented {
            id: chooser
            onPicked: value => parent.picked(value)
        }
    }

    SectionTitle { text: "生成设置" }
    PanelNote { text: "用采集/导入的商品主图直接生成带货短视频（AI 图生视频）。" }

    VideoOption {
        title: "画面风格"
        chooserName: "videoStyle"
        options: [["产品展示", "product"], ["生活种草", "ugc"], ["情境剧情", "story"]]
        sel: root.tool.videoStyle
        onPicked: value => root.tool.videoStyle = value
    }
    VideoOption {
        title: "视频比例"
        chooserName: "videoAspect"
        options: [["9:16 竖版", "9:16"], ["1:1 方形", "1:1"], ["16:9 横版", "16:9"]]
        sel: root.tool.videoAspect
        onPicked: value => root.tool.videoAspect = value
    }
    PanelNote {
        text: "首帧会按所选比例自动补边，尽量让成片贴近该画幅。"
        size: 10
    }

    PrimaryButton {
        objectName: "videoGenerateButton"
        Layout.fillWidth: true
        busy: root.tool.videoGenBusy
        symbol: "qrc:/icons/film.fill.svg"
        symbolSize: 15
        text: root.tool.videoGenBusy ? "生成中…" : "一键生成本商品视频"
        enabled: !root.busy && root.tool.videoPressable
        onClicked: root.tool.generateProductVideo()
    }
    PanelNote {
        objectName: "videoNoFrameHint"
        visible: !root.tool.videoPressable
        text: "当前商品没有主图。先在别的页采集商品链接，或点上方「导入选品表」。"
        size: 10.5
    }

    Divider {
        visible: root.productList.count > 0
        Layout.fillWidth: true
        Layout.topMargin: 2
        Layout.bottomMargin: 2
    }
    FlatButton {
        objectName: "videoBatchButton"
        visible: root.productList.count > 0
        Layout.fillWidth: true
        implicitHeight: 44
        radius: 11
        stroke: Theme.brand
        strokeWidth: 1.5
        size: 13
        weight: Font.Bold
        textColor: Theme.brand
        busy: root.tool.batchBusy
        symbol: "qrc:/icons/square.stack.3d.up.svg"
        symbolSize: 15
        text: root.tool.batchBusy ? "排队处理中…" : "为选品表 " + root.productList.count + " 个商品拉取/生成视频"
        enabled: !root.busy
        onClicked: root.tool.generateBatchVideos()
    }
    PanelNote {
        objectName: "videoBatchLine"
        visible: root.productList.count > 0
        size: 10.5
        text: root.tool.batchBusy ? (root.tool.batchStage !== "" ? root.tool.batchStage : "准备中…")
                               : "有商家自带视频的直接拉取，没有的用主图 AI 生成，串行排队。"
    }

    FlatButton {
        objectName: "videoStopButton"
        visible: root.busy
        Layout.fillWidth: true
        implicitHeight: 38
        radius: 10
        fill: Theme.field
        size: 12.5
        textColor: Theme.sub
        text: "停止"
        onClicked: root.tool.cancelVideoGen()
    }
}
