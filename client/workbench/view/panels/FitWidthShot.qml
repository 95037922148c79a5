import QtQuick
import Mavelo

// A picture of the panels shown at a given width and the height its aspect
// gives (400 high until the picture is known), corners rounded by `radius`.
Item {
    id: shot
    property string src
    property real radius: 0
    implicitWidth: 300
    implicitHeight: probe.paintedRect.height > 0 ? probe.paintedRect.height : 400

    // Measures the fitted height at this width.
    ShotImage {
        id: probe
        visible: false
        width: shot.width
        height: 30000
        src: shot.src
    }
    ShotImage {
        objectName: "fitWidthImage"
        anchors.fill: parent
        src: shot.src
        radius: shot.radius
    }
}
