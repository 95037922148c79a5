import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The centre column of the main-image tool: the header (shot name, ratio and
// mode choosers), the reference bar while there are photos, the canvas with
// the card of the current mode, and the filmstrip.
ColumnLayout {
    id: column
    required property MainImageTool tool
    // The product's photos, canvas mode and slider; the image runs.
    required property WorkbenchProduct product
    required property ImageRuns runs

    spacing: 0

    // Header
    RowLayout {
        objectName: "canvasHeader"
        Layout.fillWidth: true
        Layout.preferredHeight: 48
        Layout.leftMargin: 18
        Layout.rightMargin: 18
        spacing: 12
        PageText {
            objectName: "shotTitle"
            text: column.tool.curShot.label + " " + column.tool.curShot.sub
            size: 14
            font.weight: Font.ExtraBold
            elide: Text.ElideRight
            Layout.maximumWidth: Math.max(60, column.width - 36 - 24 - ratioChooser.width - modeChooser.width - 24)
        }
        Segmented {
            id: ratioChooser
            objectName: "ratioChooser"
            options: ["1:1", "3:4"]
            sel: column.tool.mainRatio
            onPicked: (value) => column.tool.mainRatio = value
        }
        Item { Layout.fillWidth: true }
        Segmented {
            id: modeChooser
            objectName: "modeChooser"
            options: [["素材图", "material"], ["前后对比", "compare"], ["成品图", "result"]]
            sel: column.product.canvasMode
            onPicked: (value) => column.product.canvasMode = value
        }
    }

    // Reference bar
    ListView {
        id: refBar
        objectName: "refBar"
        FocusInView { flickable: refBar }
        visible: column.product.uploaded.length > 0
        Layout.fillWidth: true
        Layout.preferredHeight: 72
        orientation: ListView.Horizontal
        spacing: 8
        leftMargin: 18
        rightMargin: 18
        boundsBehavior: Flickable.StopAtBounds
        model: column.product.uploaded.length
        delegate: Item {
            required property int index
            width: 52
            height: refBar.height
            Button {
                id: thumb
                objectName: "refThumb:" + index
                readonly property bool selected: index === column.product.refIndex
                y: 10
                width: 52
                height: 52
                padding: 0
                checked: selected
                focusPolicy: Qt.TabFocus
                Accessible.name: "参考图 " + (index + 1)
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
                        radius: 8
                        src: column.product.uploaded[index] ?? ""
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: "transparent"
                        border.width: thumb.selected ? 2 : 1
                        border.color: thumb.selected ? Theme.brand : Theme.hair
                    }
                    Rectangle {
                        visible: thumb.selected
                        x: parent.width - width / 2 - 2
                        y: -height / 2 + 2
                        width: 14
                        height: 14
                        radius: 7
                        color: "white"
                        TintedIcon {
                            anchors.centerIn: parent
                            width: 12
                            height: 12
                            source: "qrc:/icons/checkmark.circle.fill.svg"
                            color: Theme.brand
                        }
                    }
                }
                onClicked: column.tool.selectRef(index)
            }
        }
    }

    // Canvas
    CanvasArea {
        id: canvas
        objectName: "mainCanvas"
        Layout.fillWidth: true
        Layout.fillHeight: true
        runs: column.runs
        ratio: column.tool.mainRatio === "3:4" ? 0.75 : 1

        Curtain {
            objectName: "mainCurtain"
            visible: column.product.canvasMode === "compare"
            anchors.fill: parent
            before: column.tool.refSrc
            after: column.tool.resultSrc
            target: column.product
            field: "sliderPct"
        }
        FramedCard {
            objectName: "mainFramed"
            visible: column.product.canvasMode !== "compare" && column.tool.canvasHasPicture
            anchors.fill: parent
            src: visible ? column.tool.canvasSrc : ""
        }
        EmptyCard {
            objectName: "mainEmpty"
            visible: column.product.canvasMode !== "compare" && !column.tool.canvasHasPicture
            anchors.fill: parent
        }
    }

    Divider { Layout.fillWidth: true }

    Filmstrip {
        Layout.fillWidth: true
        Layout.leftMargin: 18
        Layout.rightMargin: 18
        Layout.topMargin: 12
        Layout.bottomMargin: 12
        Layout.preferredHeight: implicitHeight
        tool: column.tool
        product: column.product
        runs: column.runs
    }
}
