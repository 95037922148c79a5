import QtQuick
import Mavelo

// A segmented chooser. `options` is a list of texts (each both label and
// value) or of [label, value] pairs; the segment whose value equals `sel` is
// active; a click on any segment emits picked(value), also on the active one.
// Each segment is named "<chooser's objectName>:<value>".
Rectangle {
    id: chooser
    property var options: []
    property string sel
    signal picked(string value)

    implicitWidth: row.implicitWidth + 6
    implicitHeight: row.implicitHeight + 6
    width: implicitWidth
    height: implicitHeight
    radius: 8
    color: Theme.field

    Row {
        id: row
        x: 3
        y: 3
        spacing: 3
        Repeater {
            model: chooser.options
            SegButton {
                required property var modelData
                objectName: chooser.objectName + ":" + value
                label: Array.isArray(modelData) ? modelData[0] : modelData
                value: Array.isArray(modelData) ? modelData[1] : modelData
                active: value === chooser.sel
                onPicked: (v) => chooser.picked(v)
            }
        }
    }
}
