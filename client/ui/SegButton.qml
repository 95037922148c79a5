import QtQuick
import QtQuick.Controls.Basic
import Mavelo

// One segment of a segmented chooser: the label at 11.5 bold, ink on white
// while active, sub on clear otherwise, 26 high. A click reports the value.
Button {
    id: control
    property string label
    property string value
    property bool active: false
    signal picked(string value)

    text: label
    checked: active
    implicitHeight: 26
    padding: 0
    leftPadding: 12
    rightPadding: 12
    focusPolicy: Qt.TabFocus
    background: Rectangle {
        radius: 6
        color: control.active ? "white" : "transparent"
        FocusRing {
            owner: control
            controlRadius: 6
            inset: 2
        }
    }
    contentItem: PageText {
        text: control.label
        size: 11.5
        font.weight: Font.Bold
        color: control.active ? Theme.ink : Theme.sub
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        opacity: control.down ? 0.7 : 1
    }
    onClicked: picked(value)
}
