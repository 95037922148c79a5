import QtQuick
import Mavelo

// A picture of the panels shown at a given width and the height its aspect
// gives (400 high until the picture is known), corners rounded by `radius`.
ShotImage {
    id: shot
    objectName: "fitWidthImage"
    implicitWidth: 300
    implicitHeight: sourceSize.width > 0 ? width * sourceSize.height / sourceSize.width : 400
}
