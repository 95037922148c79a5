import QtQuick
import QtQuick.Controls.Basic
import Mavelo

// A button of the billing page: its label on its own background is the whole
// button, washed darker while hovered or pressed.
Button {
    id: plain
    property real size: 12
    property int weight: Font.DemiBold
    property color textColor: Theme.sub
    property color fillColor: "transparent"
    property color strokeColor: "transparent"
    property real strokeWidth: 0
    property real radius: 8
    property real sidePadding: 14
    implicitHeight: 34
    implicitWidth: label.implicitWidth + 2 * sidePadding
    padding: 0
    // Dimmed while it is disabled itself, not while all around it is (under
    // the payment sheet's backdrop).
    opacity: enabled || !(parent && parent.enabled) ? 1 : 0.45
    background: Rectangle {
        radius: plain.radius
        color: plain.fillColor
        border.color: plain.strokeColor
        border.width: plain.strokeWidth
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "black"
            opacity: plain.down ? 0.08 : plain.hovered ? 0.03 : 0
        }
        FocusRing {
            owner: plain
            controlRadius: plain.radius
        }
    }
    contentItem: PageText {
        id: label
        text: plain.text
        size: plain.size
        font.weight: plain.weight
        color: plain.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
