import QtQuick
import Mavelo

// Covers the workbench page while the draft read at launch is not in yet: the
// page under it still shows the state from before the draft, so it is hidden
// and takes no input until the draft's own state is there.
Rectangle {
    id: cover
    property WorkbenchModel m

    visible: m ? m.draftLoading : false
    color: Theme.canvasBg

    // Clicks, wheel turns and hovers stop here.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    Column {
        anchors.centerIn: parent
        spacing: 10
        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: 24
            implicitHeight: 24
        }
        PageText {
            objectName: "draftLoadingText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "正在载入草稿…"
            size: 13
            color: Theme.sub
        }
    }
}
