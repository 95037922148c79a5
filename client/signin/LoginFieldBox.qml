import QtQuick
import QtQuick.Layouts
import Mavelo

// A labelled input box of the sign-in card; its children form the box's row.
ColumnLayout {
    property alias label: labelText.text
    property bool focused: false
    default property alias content: boxRow.data
    spacing: 6
    PageText {
        id: labelText
        size: 11.5
        font.weight: Font.DemiBold
        color: Theme.sub
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 42
        radius: 10
        color: Theme.field
        border.width: 1
        border.color: parent.focused ? Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.45) : Theme.hair
        RowLayout {
            id: boxRow
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 8
        }
    }
}
