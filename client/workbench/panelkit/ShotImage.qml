import QtQuick
import Mavelo

// One image source (data URL or http(s) link) fitted inside the item, aspect
// kept and centred; a spinner while an http(s) picture has not loaded; a
// faint picture symbol, and "图片加载失败" where there is room, when the source
// gave no picture; nothing for anything else. Size, backing, outline and
// shadow are the caller's; `radius` rounds the corners of the item's own frame.
Item {
    id: root
    property string src
    property alias radius: picture.radius
    readonly property alias hasPicture: picture.hasPicture
    readonly property alias loading: picture.loading
    readonly property alias failed: picture.failed
    readonly property alias paintedRect: picture.paintedRect
    // The picture's own size in pixels; empty until it is shown.
    readonly property alias sourceSize: picture.sourceSize

    ShotPicture {
        id: picture
        anchors.fill: parent
        src: root.src
    }
    // The spinner or the failure, built only while one is shown: a strip of
    // pictures holds one of these per picture, and most pictures show neither.
    Loader {
        anchors.centerIn: parent
        active: picture.loading || picture.failed
        sourceComponent: picture.failed ? failure : spinner
    }
    Component {
        id: spinner
        Spinner {}
    }
    Component {
        id: failure
        Column {
            objectName: "pictureFailed"
            spacing: 4
            Accessible.role: Accessible.StaticText
            Accessible.name: "图片加载失败"
            TintedIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.round(Math.max(10, Math.min(22, Math.min(root.width, root.height) * 0.3)))
                height: width
                source: "qrc:/icons/photo.svg"
                color: Theme.alpha(Theme.sub, 0.55)
            }
            PageText {
                anchors.horizontalCenter: parent.horizontalCenter
                // Said in words where a thumbnail has room for them.
                visible: root.width >= 76 && root.height >= 56
                text: "图片加载失败"
                size: 11
                color: Theme.sub
            }
        }
    }
}
