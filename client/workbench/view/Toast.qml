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
    // A message longer than this many lines is cut at the end of the last one.
    property int maximumLines: 3
    readonly property string message: m ? m.toast : ""

    visible: message !== ""
    // The page's status line for screen readers: the whole message, though
    // the capsule may cut it. (The capsule, not its label, which is wider.)
    Accessible.role: Accessible.StatusBar
    Accessible.name: message
    // The label always has the largest width; the capsule follows the width
    // its lines take (never the other way round, which would loop).
    width: Math.ceil(label.contentWidth) + 32
    height: label.height + 20
    radius: height / 2
    color: Theme.alpha(Theme.ink, 0.9)

    PageText {
        id: label
        objectName: "toastText"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 10
        width: capsule.maximumWidth - 32
        text: capsule.message
        size: 12
        font.weight: Font.DemiBold
        color: "white"
        wrapMode: Text.Wrap
        maximumLineCount: capsule.maximumLines
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
    }
}
