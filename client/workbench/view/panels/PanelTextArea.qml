import QtQuick
import QtQuick.Controls.Basic
import Mavelo

// The multi-line points editor of the panels: `text` in, `edited(text)` out on
// every change the user makes; Return starts a new line. Longer text scrolls
// inside the box.
Rectangle {
    id: box
    property string text
    property real size: 12.5
    signal edited(string text)

    implicitHeight: 88
    radius: 8
    color: Theme.field
    border.width: 1
    border.color: area.activeFocus ? Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.45) : Theme.hair

    ScrollView {
        anchors.fill: parent
        anchors.margins: 1
        clip: true
        TextArea {
            id: area
            objectName: box.objectName + "Area"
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
}
