import QtQuick
import Mavelo

// The page's one status message: m.toast in white on a dark capsule, 24 above
// the bottom edge and centred; absent while the text is empty. It takes no
// clicks and has no timer: it shows exactly as long as m.toast holds the text.
Rectangle {
    id: capsule
    property WorkbenchModel m
    // The widest the capsule may get; longer messages wrap.
    property real maximumWidth: 600
    readonly property string message: m ? m.toast : ""

    visible: message !== ""
    width: label.width + 32
    height: label.height + 20
    radius: height / 2
    color: Theme.alpha(Theme.ink, 0.9)

    // The message's width on one line. The label cannot measure itself: its
    // implicit width follows the width it wraps to, so a width bound to it
    // feeds back into itself.
    PageText {
        id: natural
        visible: false
        text: capsule.message
        size: label.size
        font.weight: label.font.weight
    }

    PageText {
        id: label
        x: 16
        y: 10
        width: Math.min(natural.implicitWidth, capsule.maximumWidth - 32)
        text: capsule.message
        size: 12
        font.weight: Font.DemiBold
        color: "white"
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
}
