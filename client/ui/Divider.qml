import QtQuick

// The thin separator line between regions: horizontal (1 high) unless `vertical`.
Rectangle {
    property bool vertical: false
    implicitWidth: vertical ? 1 : 0
    implicitHeight: vertical ? 0 : 1
    color: Qt.rgba(0, 0, 0, 0.1)
}
