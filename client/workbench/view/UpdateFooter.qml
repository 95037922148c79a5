import QtQuick
import QtQuick.Controls.Basic
import Mavelo

// The version line under the member card; a click runs the update check.
Button {
    id: control
    readonly property string versionText: "v" + (Qt.application.version !== "" ? Qt.application.version : "0.0.0")

    text: versionText + " · 检查更新"
    padding: 0
    focusPolicy: Qt.TabFocus
    background: FocusRing {
        owner: control
        controlRadius: 3
    }
    contentItem: Row {
        spacing: 4
        opacity: control.down ? 0.6 : control.hovered ? 1 : 0.7
        PageText {
            text: control.versionText
            size: 10
            color: Theme.sub
        }
        PageText {
            text: "· 检查更新"
            size: 10
            color: Theme.sub
        }
    }
}
