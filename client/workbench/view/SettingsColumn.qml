import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The scrolling body of a tool's right column: one leading-aligned column,
// 16 between its children, 16 inside every edge. Children take its width
// with Layout.fillWidth.
ScrollView {
    id: view
    FocusInView { flickable: view.contentItem }
    default property alias content: column.data
    property alias spacing: column.spacing
    contentWidth: availableWidth
    contentHeight: column.implicitHeight + 32
    clip: true

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: view.availableWidth - 32
        spacing: 16
    }
}
