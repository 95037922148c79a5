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

    // Bringing in a product-selection sheet, and the toast that reports it.
    Row {
        anchors { top: parent.top; left: parent.left; margins: 16 }
        spacing: 12
        Button {
            objectName: "importButton"
            text: "导入选品表"
            onClicked: root.m.importProducts()
        }
        Label {
            objectName: "productCount"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.m.productList.length > 0
            text: "选品表 " + root.m.productList.length + " 个"
            color: Theme.sub
        }
    }

    Label {
        objectName: "toast"
        anchors { bottom: parent.bottom; horizontalCenter: parent.horizontalCenter; bottomMargin: 24 }
        visible: root.m.toast !== ""
        text: root.m.toast
        textFormat: Text.PlainText
        color: "white"
        padding: 10
        leftPadding: 18
        rightPadding: 18
        background: Rectangle { color: Theme.ink; radius: height / 2; opacity: 0.9 }
    }

    Button {
        objectName: "versionLine"
        anchors { bottom: parent.bottom; left: parent.left; margins: 16 }
        flat: true
        text: "v" + Qt.application.version + " · 检查更新"
        onClicked: root.checkForUpdates()
    }
}
