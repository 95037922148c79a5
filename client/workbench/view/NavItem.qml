import QtQuick
import QtQuick.Controls.Basic
import Mavelo

// One tool row of the left rail: the label at 12.5, bold brand on a faint
// brand fill while active, medium ink otherwise; the whole 34-high row clicks.
Button {
    id: control
    property string label
    property string key
    property bool active: false

    text: label
    checked: active
    implicitHeight: 34
    padding: 0
    leftPadding: 10
    rightPadding: 10
    focusPolicy: Qt.TabFocus
    background: Rectangle {
        radius: 8
        color: control.active ? Theme.alpha(Theme.brand, 0.08)
                              : control.hovered ? Theme.alpha(Theme.ink, 0.03) : "transparent"
        FocusRing {
            owner: control
            controlRadius: 8
            inset: 2
        }
    }
    contentItem: PageText {
        text: control.label
        size: 12.5
        font.weight: control.active ? Font.Bold : Font.Medium
        color: control.active ? Theme.brand : Theme.ink
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
