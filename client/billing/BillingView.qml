import QtQuick
import QtQuick.Controls
import Mavelo

// The billing page. Its back button returns to the workbench.
Item {
    id: root
    signal close()

    Rectangle { anchors.fill: parent; color: Theme.canvasBg }

    Button {
        objectName: "backButton"
        anchors { top: parent.top; left: parent.left; margins: 16 }
        text: "← 返回工作台"
        onClicked: root.close()
    }
}
