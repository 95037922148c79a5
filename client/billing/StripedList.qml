import QtQuick
import QtQuick.Layouts
import Mavelo

// A list of rows inside a 1-point hair outline with rounded corners, the rows
// striped (StripedRow). Set the model and a delegate of StripedRow.
Item {
    property alias model: rows.model
    property alias delegate: rows.delegate

    Layout.fillWidth: true
    Layout.preferredHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0
        Repeater { id: rows }
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.color: Theme.hair
        border.width: 1
    }
}
