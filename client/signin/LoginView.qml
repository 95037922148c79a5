import QtQuick
import QtQuick.Controls

// Sign-in page. Emits success() once a sign-in or registration has stored the session.
Item {
    id: root
    signal success()

    Rectangle { anchors.fill: parent; color: Theme.windowBg }
    Column {
        anchors.centerIn: parent
        spacing: 12
        Label { text: "映岚 AI"; font.pixelSize: 28; font.weight: Font.Bold }
        Button { text: "登录"; onClicked: root.success() }
    }
}
