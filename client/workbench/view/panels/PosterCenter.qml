import QtQuick
import QtQuick.Layouts
import Mavelo

// The centre column of the poster tool: the header and the 3:4 poster canvas.
ColumnLayout {
    id: root
    required property WorkbenchModel m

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
            visible: root.m.runs.generating
            text: "生成中 " + Math.trunc(root.m.runs.genProgress) + "%"
            size: 10.5
            color: Theme.brand
        }
    }

    CanvasArea {
        objectName: "posterCanvas"
        Layout.fillWidth: true
        Layout.fillHeight: true
        m: root.m
        ratio: 3 / 4
        EmptyCard {
            objectName: "posterPlaceholder"
            anchors.fill: parent
            visible: root.m.posterImage === ""
        }
        FramedCard {
            objectName: "posterFramed"
            anchors.fill: parent
            visible: root.m.posterImage !== ""
            src: root.m.posterImage
        }
    }
}
