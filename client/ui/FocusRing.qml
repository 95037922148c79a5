import QtQuick
import QtQuick.Templates as T
import Mavelo

// The keyboard focus ring of a control, as a desktop draws it with keyboard
// navigation on: a halo around the control's shape while its focus came from
// the keyboard (Tab, Backtab, a shortcut), never after a click. Put it in the
// control's background (or make it the background of a control that has
// none); it fills its parent, `inset` outside it (negative: inside).
Rectangle {
    id: ring
    required property T.Control owner
    // Corner radius of the control's own shape.
    property real controlRadius: 0
    property real inset: 3

    objectName: "focusRing"
    visible: owner.visualFocus
    anchors.fill: parent
    anchors.margins: -inset
    radius: Math.max(0, controlRadius + inset)
    color: "transparent"
    border.width: 2.5
    border.color: Theme.alpha(Theme.brand, 0.55)
    antialiasing: true
}
