import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The text field inside a LoginFieldBox: the box draws its frame. Without the
// focus it shows the start of its text.
OneLineField {
    Layout.fillWidth: true
    Layout.fillHeight: true
    padding: 0
    verticalAlignment: TextInput.AlignVCenter
    font.family: Theme.fontFamily
    font.pointSize: 15 * 72 / (Screen.logicalPixelDensity > 0 ? Screen.logicalPixelDensity * 25.4 : 96)
    color: Theme.ink
    placeholderTextColor: Qt.rgba(Theme.sub.r, Theme.sub.g, Theme.sub.b, 0.62)
    selectionColor: Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.3)
    selectedTextColor: Theme.ink
    background: null
}
