import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The centre column of the SKU tool: the mode chooser, the bar of collected
// SKU pictures and the canvas with the selected picture, its white-background
// result or both under the curtain; under it, whose pictures these are while
// another product is open.
ColumnLayout {
    id: root
    required property SkuTool tool
    required property ImageRuns runs
    // The white-background result of the selected SKU, or the empty text.
    readonly property string generatedSrc: {
        const g = tool.skuGenerated[tool.skuSelected]
        return g ? g.src : ""
    }
    readonly property string shownSrc: tool.skuViewMode === "after" && generatedSrc !== "" ? generatedSrc : tool.skuSelected

    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: 48
        Layout.leftMargin: 18
        Layout.rightMargin: 18
        spacing: 12
        PageText {
            text: "SKU 图 · 白底成品"
            size: 14
            font.weight: Font.ExtraBold
        }
        Item { Layout.fillWidth: true }
        Segmented {
            objectName: "skuMode"
            options: [["原SKU图", "before"], ["前后对比", "compare"], ["白底成品", "after"]]
            sel: root.tool.skuViewMode
            onPicked: value => root.tool.skuViewMode = value
        }
    }

    // Nothing collected yet: only the hint, centred in the rest of the column.
    Item {
        visible: root.tool.skuList.length === 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        PageText {
            objectName: "skuEmptyHint"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 40)
            text: "采集商品后，这里会列出拉取到的 SKU / 规格图"
            size: 12
            color: Theme.sub
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }

    // The SKU pictures
    Flickable {
        objectName: "skuRefBar"
        id: skuRefBar
        FocusInView { flickable: skuRefBar }
        visible: root.tool.skuList.length > 0
        Layout.fillWidth: true
        Layout.preferredHeight: 52 + 20
        contentWidth: refRow.implicitWidth + 36
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Row {
            id: refRow
            x: 18
            y: 10
            spacing: 8
            Repeater {
                model: root.tool.skuList
                delegate: Button {
                    id: thumb
                    required property int index
                    required property string modelData
                    readonly property bool selected: root.tool.skuSelected === modelData
                    readonly property bool done: root.tool.skuGenerated[modelData] !== undefined
                    objectName: "skuThumb" + index
                    width: 52
                    height: 52
                    padding: 0
                    focusPolicy: Qt.TabFocus
                    Accessible.name: "规格图 " + (index + 1)
                    background: Rectangle {
                        radius: 8
                        color: Theme.field
                        FocusRing {
                            owner: thumb
                            controlRadius: 8
                        }
                    }
                    contentItem: Item {
                        ShotImage {
                            anchors.fill: parent
                            src: thumb.modelData
                            radius: 8
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 8
                            color: "transparent"
                            border.width: thumb.selected ? 2 : 1
                            border.color: thumb.selected ? Theme.brand : Theme.hair
                        }
                    }
                    TintedIcon {
                        objectName: "skuDoneMark"
                        visible: thumb.done
                        width: 13
                        height: 13
                        x: parent.width - width / 2 - 2
                        y: -width / 2 + 2
                        source: "qrc:/icons/checkmark.circle.fill.svg"
                        color: Theme.success
                        Rectangle {
                            anchors.centerIn: parent
                            z: -1
                            width: parent.width - 2
                            height: width
                            radius: width / 2
                            color: "white"
                        }
                    }
                    onClicked: root.tool.selectSku(modelData)
                }
            }
        }
    }

    CanvasArea {
        id: canvas
        objectName: "skuCanvas"
        visible: root.tool.skuList.length > 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        runs: root.runs
        Curtain {
            objectName: "skuCurtain"
            anchors.fill: parent
            visible: root.tool.skuViewMode === "compare"
            before: root.tool.skuSelected
            after: root.generatedSrc
            target: root.tool
            field: "skuSliderPct"
        }
        EmptyCard {
            objectName: "skuPlaceholder"
            anchors.fill: parent
            visible: root.tool.skuViewMode !== "compare" && root.shownSrc === ""
        }
        FramedCard {
            objectName: "skuFramed"
            anchors.fill: parent
            visible: root.tool.skuViewMode !== "compare" && root.shownSrc !== ""
            src: visible ? root.shownSrc : ""
        }
    }

    FromBar {
        objectName: "skuFromBar"
        lineName: "skuFrom"
        text: root.tool.skuFrom
    }
}
