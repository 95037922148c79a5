import QtQuick
import QtQuick.Layouts
import Mavelo

// The line under a tool's results that says whose they are ("来自「…」")
// while they were made for another product than the open one: one line, cut
// with an ellipsis within the column; hidden while `text` is empty.
Rectangle {
    id: root
    property string text
    // The object name of the line itself.
    property string lineName

    visible: text !== ""
    Layout.fillWidth: true
    Layout.preferredHeight: 30
    color: Theme.canvasBg
    PageText {
        objectName: root.lineName
        // Read out by screen readers, as the seller sees it.
        Accessible.role: Accessible.StaticText
        Accessible.name: root.text
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 36)
        text: root.text
        size: 11
        color: Theme.sub
        elide: Text.ElideRight
    }
}
