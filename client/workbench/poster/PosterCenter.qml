import QtQuick
import QtQuick.Layouts
import Mavelo

// The centre column of the poster tool: the header and the 3:4 poster canvas;
// under it, whose poster this is while another product is open.
ColumnLayout {
    id: root
    required property PosterTool tool
    required property ImageRuns runs

    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: 48
        Layout.leftMargin: 18
        Layout.rightMargin: 18
        PageText {
            text: "活动海报 · 3:4"
            size: 14
            font.weight: Font.ExtraBold
        }
        Item { Layout.fillWidth: true }
        PageText {
            objectName: "posterProgress"
            visible: root.runs.generating
            text: "生成中 " + Math.trunc(root.runs.genProgress) + "%"
            size: 10.5
            color: Theme.brand
        }
    }

    CanvasArea {
        objectName: "posterCanvas"
        Layout.fillWidth: true
        Layout.fillHeight: true
        runs: root.runs
        ratio: 3 / 4
        EmptyCard {
            objectName: "posterPlaceholder"
            anchors.fill: parent
            visible: root.tool.posterImage === ""
        }
        FramedCard {
            objectName: "posterFramed"
            anchors.fill: parent
            visible: root.tool.posterImage !== ""
            src: root.tool.posterImage
        }
    }

    FromBar {
        objectName: "posterFromBar"
        lineName: "posterFrom"
        text: root.tool.posterFrom
    }
}
