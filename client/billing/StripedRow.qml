import QtQuick
import QtQuick.Layouts
import Mavelo

// One row of a StripedList: the field colour on even rows, white on odd; the
// first and the last row round their outer corners, so the list looks
// clipped to its outline.
Item {
    id: row
    required property int index
    // How many rows the list has.
    required property int count
    readonly property bool first: index === 0
    readonly property bool last: index === count - 1
    readonly property color fill: index % 2 === 0 ? Theme.field : "white"

    Layout.fillWidth: true

    Rectangle {
        anchors.fill: parent
        radius: row.first || row.last ? 12 : 0
        color: row.fill
    }
    // Squares the corners on the inner side of a rounded row.
    Rectangle {
        visible: (row.first || row.last) && !(row.first && row.last)
        x: 0
        width: parent.width
        y: row.first ? parent.height / 2 : 0
        height: parent.height / 2
        color: row.fill
    }
}
