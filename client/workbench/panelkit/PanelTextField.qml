import QtQuick
import QtQuick.Controls.Basic
import Mavelo

// A one-line field of the panels: plain, on a field-coloured rounded box with
// a hairline. The caller binds `text` to a model field and writes it back in
// onTextEdited, so every key reaches the model. Without the focus it shows the
// start of its text.
OneLineField {
    property real size: 12
    property real boxRadius: 8
    implicitHeight: 36
    leftPadding: 10
    rightPadding: 10
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    font.family: Theme.fontFamily
    font.pointSize: size * 72 / (Screen.logicalPixelDensity > 0 ? Screen.logicalPixelDensity * 25.4 : 96)
    color: Theme.ink
    placeholderTextColor: Qt.rgba(Theme.sub.r, Theme.sub.g, Theme.sub.b, 0.7)
    selectionColor: Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.3)
    selectedTextColor: Theme.ink
    selectByMouse: true
    background: Rectangle {
        radius: parent.boxRadius
        color: Theme.field
        border.width: 1
        border.color: parent.activeFocus ? Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.45) : Theme.hair
    }
}
