import QtQuick
import QtQuick.Controls.Basic
import Mavelo

// The chip of one reference-keeping option (`option`, a keepOption): selected
// while tool.refKeep equals its key; a click chooses it. Takes the width it is
// given, 28 high.
Button {
    id: control
    property MainImageTool tool
    property var option
    readonly property bool selected: tool !== null && option !== undefined && tool.refKeep === option.key

    text: option ? option.label : ""
    checked: selected
    implicitHeight: 28
    padding: 0
    leftPadding: 4
    rightPadding: 4
    focusPolicy: Qt.TabFocus
    background: Rectangle {
        radius: 7
        color: control.selected ? Theme.alpha(Theme.brand, 0.1) : Theme.field
        border.width: 1
        border.color: control.selected ? Theme.brand : Theme.hair
        FocusRing {
            owner: control
            controlRadius: 7
            inset: 2
        }
    }
    contentItem: PageText {
        text: control.text
        size: 10.5
        font.weight: Font.Bold
        color: control.selected ? Theme.brand : Theme.sub
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    onClicked: if (tool && option) tool.refKeep = option.key
}
