import QtQuick
import Mavelo

// The generate button of a settings column: spans the column, 46 high, label
// 14 bold white on a solid rounded rectangle (r12). Set `fill` for another colour.
FlatButton {
    implicitHeight: 46
    radius: 12
    fill: Theme.brand
    size: 14
    weight: Font.Bold
    textColor: "white"
}
