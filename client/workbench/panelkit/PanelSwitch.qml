import QtQuick
import QtQuick.Controls.Basic
import Mavelo

// An on/off switch of the panels with its label on the left, the switch at the
// trailing edge. The caller binds `checked` and writes it back in onToggled.
Switch {
    id: control
    padding: 0
    spacing: 8
    implicitHeight: 24
    indicator: Rectangle {
        x: control.width - width
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        height: 20
        radius: 10
        color: control.checked ? Theme.brand : Qt.rgba(0.86, 0.84, 0.81, 1)
        Behavior on color { ColorAnimation { duration: 120 } }
        FocusRing {
            owner: control
            controlRadius: 10
            inset: 2
        }
        Rectangle {
            x: control.checked ? parent.width - width - 2 : 2
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 8
            color: "white"
            border.width: 0.5
            border.color: Qt.rgba(0, 0, 0, 0.12)
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }
    contentItem: PageText {
        rightPadding: control.indicator.width + control.spacing
        text: control.text
        size: 12
        verticalAlignment: Text.AlignVCenter
    }
}
