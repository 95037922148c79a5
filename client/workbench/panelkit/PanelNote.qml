import QtQuick
import QtQuick.Layouts
import Mavelo

// A note of the panels: secondary text that wraps to the column's width and
// always shows every line.
PageText {
    Layout.fillWidth: true
    size: 11.5
    color: Theme.sub
    wrapMode: Text.Wrap
}
