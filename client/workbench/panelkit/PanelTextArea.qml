import QtQuick
import QtQuick.Controls.Basic
import Mavelo

// The multi-line points editor of the panels: `text` in, `edited(text)` out on
// every change the user makes; Return starts a new line. Longer text scrolls
// inside the box. The box sits in a scrolling column: a turn of the wheel over
// it scrolls its text while that can still move that way, else it goes on to
// the column, as if the box were not there.
Rectangle {
    id: box
    property string text
    property real size: 12.5
    // What the box is for, as its caption says: the name assistive tools
    // give its text.
    property string caption
    signal edited(string text)

    implicitHeight: 88
    radius: 8
    color: Theme.field
    border.width: 1
    border.color: area.activeFocus ? Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.45) : Theme.hair

    ScrollView {
        id: scroller
        anchors.fill: parent
        anchors.margins: 1
        clip: true
        // The text wraps: nothing to scroll sideways, and no empty bar
        // across the box's foot to take its clicks.
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        // A ScrollView takes every turn of the wheel over it, whether its
        // text can move or not: the wheel is handled below instead.
        wheelEnabled: false
        TextArea {
            id: area
            objectName: box.objectName + "Area"
            Accessible.name: box.caption
            text: box.text
            padding: 6
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font.family: Theme.fontFamily
            font.pointSize: box.size * 72 / (Screen.logicalPixelDensity > 0 ? Screen.logicalPixelDensity * 25.4 : 96)
            color: Theme.ink
            selectByMouse: true
            selectionColor: Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.3)
            selectedTextColor: Theme.ink
            background: null
            onTextChanged: if (text !== box.text) box.edited(text)
        }
    }

    // A turn of the wheel scrolls the text while it has room to move that
    // way; a turn it has no room for is left to the column.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: (wheel) => {
            const text = scroller.contentItem
            // A wheel's notch moves three lines' worth, as Flickable does; a
            // touchpad says its pixels.
            const step = wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y
                                                  : wheel.angleDelta.y / 120 * Qt.styleHints.wheelScrollLines * 24
            const end = Math.max(0, text.contentHeight - text.height)
            const next = Math.max(0, Math.min(end, text.contentY - step))
            if (step === 0 || next === text.contentY) {
                wheel.accepted = false
                return
            }
            text.contentY = next
        }
    }
}
