import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The centre column of the detail-page tool: the product's own detail images
// or reference photo, a comparison per generated module, and the long image
// or the module images one under another; under them, whose pictures these
// are while another product is open.
ColumnLayout {
    id: root
    required property DetailTool tool
    required property ImageRuns runs
    // The product's photos and the chosen reference.
    required property WorkbenchProduct product
    readonly property string refPhoto: product.refIndex >= 0 && product.refIndex < product.uploaded.length ? product.uploaded[product.refIndex] : ""
    readonly property bool hasSource: tool.sourceDetailImages.length > 0
    readonly property bool hasTiles: tool.detailGen.length > 0
    // Which body the canvas shows, by the first rule that holds.
    readonly property string body: {
        if (tool.detailViewMode === "material")
            return hasSource ? "source" : refPhoto === "" ? "placeholder" : "reference"
        if (tool.detailViewMode === "compare" && hasTiles)
            return "compare"
        if (tool.detailLongImage !== "")
            return "long"
        return hasTiles ? "tiles" : "hint"
    }
    // Whose pictures the body shows, when not the open product's.
    readonly property string shownFrom: body === "source" ? tool.detailSourceFrom
        : body === "compare" || body === "long" || body === "tiles" ? tool.detailResultFrom : ""

    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: 48
        Layout.leftMargin: 18
        Layout.rightMargin: 18
        spacing: 12
        PageText {
            text: "详情页长图"
            size: 14
            font.weight: Font.ExtraBold
        }
        PageText {
            objectName: "detailCount"
            visible: root.hasTiles
            text: root.tool.detailGen.length + "/5 段"
            size: 10.5
            color: Theme.sub
        }
        Item { Layout.fillWidth: true }
        PageText {
            objectName: "detailProgress"
            visible: root.runs.generating
            text: "生成中 " + Math.trunc(root.runs.genProgress) + "%"
            size: 10.5
            color: Theme.brand
        }
        Segmented {
            objectName: "detailMode"
            visible: root.hasTiles || root.hasSource
            options: [["素材图", "material"], ["前后对比", "compare"], ["成品图", "result"]]
            sel: root.tool.detailViewMode
            onPicked: value => root.tool.detailViewMode = value
        }
    }

    Item {
        objectName: "detailCanvas"
        Layout.fillWidth: true
        Layout.fillHeight: true

        Rectangle {
            anchors.fill: parent
            color: Theme.canvasBg
        }

        EmptyCard {
            objectName: "detailPlaceholder"
            visible: root.body === "placeholder"
            anchors.centerIn: parent
            width: 300
            height: 400
        }

        PageText {
            objectName: "detailHint"
            visible: root.body === "hint"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 80)
            text: "点右侧「生成整套详情页」，AI 按 首屏→卖点→材质→场景→尺寸 逐张生成并竖拼成长图"
            size: 12
            color: Theme.sub
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }

        ScrollView {
            id: scroller
            objectName: "detailScroll"
            FocusInView { flickable: scroller.contentItem }
            anchors.fill: parent
            visible: root.body !== "placeholder" && root.body !== "hint"
            contentWidth: availableWidth
            contentHeight: list.implicitHeight + 40
            clip: true
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

            Column {
                id: list
                x: Math.max(20, (scroller.availableWidth - width) / 2)
                y: 20
                spacing: root.body === "compare" ? 16 : 12

                // The product's own detail images
                PageText {
                    visible: root.body === "source"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "商品原详情页 · 共 " + root.tool.sourceDetailImages.length + " 张，AI 生成会参考这些内容"
                    size: 10.5
                    color: Theme.sub
                }
                Repeater {
                    model: root.body === "source" ? root.tool.sourceDetailImages : []
                    delegate: Item {
                        required property string modelData
                        objectName: "detailSourceImage"
                        width: 300
                        height: sourceShot.implicitHeight
                        FitWidthShot {
                            id: sourceShot
                            anchors.fill: parent
                            src: parent.modelData
                            radius: 8
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 8
                            color: "transparent"
                            border.width: 1
                            border.color: Theme.hair
                        }
                    }
                }

                // The reference photo
                FramedCard {
                    objectName: "detailReference"
                    visible: root.body === "reference"
                    width: 300
                    height: 400
                    src: visible ? root.refPhoto : ""
                }

                // One comparison per module
                Repeater {
                    model: root.body === "compare" ? root.tool.detailGen : []
                    delegate: Column {
                        required property var modelData
                        objectName: "detailCompareCard"
                        spacing: 4
                        Curtain {
                            width: 300
                            height: 400
                            before: root.refPhoto
                            after: parent.modelData.src
                            target: root.tool
                            field: "detailSliderPct"
                        }
                        PageText {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: parent.modelData.title
                            size: 10.5
                            color: Theme.sub
                        }
                    }
                }

                // The long image
                Item {
                    objectName: "detailLong"
                    visible: root.body === "long"
                    width: 420
                    height: visible ? longShot.implicitHeight : 0
                    FitWidthShot {
                        id: longShot
                        anchors.fill: parent
                        src: parent.visible ? root.tool.detailLongImage : ""
                        radius: 10
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: "transparent"
                        border.width: 1
                        border.color: Theme.hair
                    }
                }

                // The module images one under another
                Repeater {
                    model: root.body === "tiles" ? root.tool.detailGen : []
                    delegate: Column {
                        required property var modelData
                        objectName: "detailTile"
                        spacing: 4
                        FitWidthShot {
                            width: 300
                            src: parent.modelData.src
                            radius: 8
                        }
                        PageText {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: parent.modelData.title
                            size: 10.5
                            color: Theme.sub
                        }
                    }
                }
            }
        }

        ProgressPill {
            anchors.fill: parent
            runs: root.runs
        }
    }

    FromBar {
        objectName: "detailFromBar"
        lineName: "detailFrom"
        text: root.shownFrom
    }
}
