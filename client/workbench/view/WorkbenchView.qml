import QtQuick
import QtQuick.Controls
import Mavelo

// The workbench page. It observes the application's one workbench model and
// reports the user's wish to open billing or to check for updates.
Item {
    id: root
    required property WorkbenchModel m
    signal openBilling()
    signal checkForUpdates()

    Rectangle { anchors.fill: parent; color: Theme.canvasBg }

    Button {
        objectName: "pointsButton"
        anchors { top: parent.top; right: parent.right; margins: 16 }
        text: "升级 / 充值"
        onClicked: root.openBilling()
    }

    Button {
        objectName: "versionLine"
        anchors { bottom: parent.bottom; left: parent.left; margins: 16 }
        flat: true
        text: "v" + Qt.application.version + " · 检查更新"
        onClicked: root.checkForUpdates()
    }
}
