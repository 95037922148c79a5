import QtQuick
import QtQuick.Controls.Basic
import Mavelo

// The small indeterminate progress spinner of the page.
BusyIndicator {
    implicitWidth: 16
    implicitHeight: 16
    padding: 0
    running: visible
    palette.dark: Theme.sub
}
