import QtQuick
import Mavelo

// Text of the workbench page: `size` in design points, the page's typeface,
// ink by default, and always plain text (titles, names and messages come from
// outside and must never be read as markup).
Text {
    property real size: 12
    font.family: Theme.fontFamily
    font.pointSize: size * 72 / (Screen.logicalPixelDensity > 0 ? Screen.logicalPixelDensity * 25.4 : 96)
    color: Theme.ink
    textFormat: Text.PlainText
}
