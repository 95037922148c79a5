import QtQuick
import Mavelo

// The framed image card: its content (or the picture of `src`) on a white
// backing, corners rounded at 10, a hairline outline and a soft shadow (black
// at 0.05, blur 8, 3 down). Give it its size; content fills it.
Item {
    id: card
    property string src
    default property alias content: holder.data

    BlurredShape {
        anchors.fill: parent
        anchors.margins: -extent
        color: Qt.rgba(0, 0, 0, 0.05)
        cornerRadius: 10
        blurRadius: 8
        offsetY: 3
    }
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "white"
    }
    ShotImage {
        objectName: card.objectName ? card.objectName + ":image" : ""
        anchors.fill: parent
        radius: 10
        src: card.src
        // Its length, not a comparison: comparing texts hashes a picture's megabytes.
        visible: card.src.length > 0
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: Theme.hair
    }
}
