import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The scrolling right column of a tool: one leading-aligned column, 16
// between its children, 16 inside every edge; children take its width with
// Layout.fillWidth. It scrolls up and down only: a horizontal scroll bar,
// though drawn empty, would lie across the column's foot and take the
// clicks meant for what shows there.
ScrollView {
    id: view
    FocusInView { flickable: view.contentItem }
    default property alias content: column.data
    contentWidth: availableWidth
    contentHeight: column.implicitHeight + 32
    clip: true
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    // A screen reader reads the scroll bar out by this name and its role.
    ScrollBar.vertical.Accessible.name: "右侧栏"

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: view.availableWidth - 32
        height: implicitHeight
        spacing: 16
    }
}
