import QtQuick
import QtQuick.Controls.Basic
import Mavelo

// A plain text button: the label is the whole button, paler while pressed.
Button {
    id: textButton
    property real size: 12
    property color textColor: Theme.brand
    property int weight: Font.Normal
    padding: 0
    background: FocusRing {
        owner: textButton
        controlRadius: 3
    }
    contentItem: PageText {
        text: textButton.text
        size: textButton.size
        font.weight: textButton.weight
        color: textButton.textColor
        opacity: textButton.down ? 0.7 : 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
