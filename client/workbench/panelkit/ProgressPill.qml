import QtQuick
import Mavelo

// The progress pill of a canvas while any image generation runs: a spinner
// and "AI 生成中 N%" on a white capsule at the area's bottom-right corner.
// Fill the canvas area with it; it takes no clicks, so what lies beneath
// (the curtain) can still be dragged.
Item {
    id: layer
    property ImageRuns runs
    visible: runs !== null && runs.generating

    BlurredShape {
        anchors.fill: pill
        anchors.margins: -extent
        color: Qt.rgba(0, 0, 0, 0.1)
        cornerRadius: pill.radius
        blurRadius: 8
        offsetY: 2
    }
    Rectangle {
        id: pill
        objectName: "progressPill"
        readonly property int percent: layer.runs ? Math.floor(layer.runs.genProgress) : 0
        readonly property string label: caption.text + pill.percent + "%"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 14
        width: row.implicitWidth + 26
        height: row.implicitHeight + 16
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.94)
        border.width: 1
        border.color: Theme.hair
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            Spinner {
                anchors.verticalCenter: parent.verticalCenter
                visible: layer.visible
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                PageText {
                    id: caption
                    text: "AI 生成中 "
                    size: 11.5
                    font.weight: Font.DemiBold
                }
                // The number keeps the width of "100%" so the pill does not jitter.
                PageText {
                    id: percentText
                    width: widest.advanceWidth
                    text: pill.percent + "%"
                    size: 11.5
                    font.weight: Font.DemiBold
                    TextMetrics {
                        id: widest
                        font: percentText.font
                        text: "100%"
                    }
                }
            }
        }
    }
}
