import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// A caption over a one-line text field bound two-way to the text property
// `field` of `target` (e.g. target: m.product, field: "title"): every keystroke writes
// it, and a change made elsewhere shows at once. Without a target, set `text`
// and handle edited(text). Without the focus the field shows the start of its text.
ColumnLayout {
    id: root
    property string label
    property QtObject target: null
    property string field
    property string text: target && field ? target[field] : ""
    readonly property alias input: input
    signal edited(string text)

    spacing: 6

    PageText {
        text: root.label
        size: 11
        font.weight: Font.DemiBold
        color: Theme.sub
    }
    OneLineField {
        id: input
        Accessible.name: root.label
        Layout.fillWidth: true
        implicitHeight: 38
        leftPadding: 10
        rightPadding: 10
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        font.family: Theme.fontFamily
        font.pointSize: 13 * 72 / (Screen.logicalPixelDensity > 0 ? Screen.logicalPixelDensity * 25.4 : 96)
        color: Theme.ink
        selectionColor: Theme.alpha(Theme.brand, 0.3)
        selectedTextColor: Theme.ink
        placeholderText: ""
        text: root.text
        background: Rectangle {
            radius: 8
            color: Theme.field
            border.width: 1
            // Focused (by the keyboard or a click): the brand outline every field of the pages shows.
            border.color: input.activeFocus ? Theme.alpha(Theme.brand, 0.45) : Theme.hair
        }
        onTextEdited: {
            if (root.target && root.field)
                root.target[root.field] = text
            root.edited(text)
        }
    }
}
