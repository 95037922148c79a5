import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// One of the two tiles of the sign-in card's tab switch.
Button {
    id: tile
    property bool selected: false
    Layout.fillWidth: true
    Layout.preferredWidth: 1
    Layout.preferredHeight: 34
    padding: 0
    checked: selected
    background: Rectangle {
        radius: 8
        color: tile.selected ? "white" : "transparent"
        FocusRing {
            owner: tile
            controlRadius: 8
            inset: 2
        }
    }
    contentItem: PageText {
        text: tile.text
        size: 13
        font.weight: Font.Bold
        color: tile.selected ? Theme.ink : Theme.sub
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
