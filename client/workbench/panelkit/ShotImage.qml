import QtQuick
import Mavelo

// One image source (data URL or http(s) link) fitted inside the item, aspect
// kept and centred; a spinner while an http(s) picture has not loaded; nothing
// for anything else. Size, backing, outline and shadow are the caller's;
// `radius` rounds the corners of the item's own frame.
Item {
    id: root
    property string src
    property alias radius: picture.radius
    readonly property alias hasPicture: picture.hasPicture
    readonly property alias loading: picture.loading
    readonly property alias paintedRect: picture.paintedRect
    // The picture's own size in pixels; empty until it is shown.
    readonly property alias sourceSize: picture.sourceSize

    ShotPicture {
        id: picture
        anchors.fill: parent
        src: root.src
    }
    Spinner {
        anchors.centerIn: parent
        visible: picture.loading
    }
}
