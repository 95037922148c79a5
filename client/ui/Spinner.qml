import QtQuick
import QtQuick.Controls.Basic
import Mavelo

// The small indeterminate progress spinner of the page: a ring of eight dots,
// the brightest stepping round it.
//
// Every change of a page's scene redraws the whole scene, and on a machine
// without a graphics card (llvmpipe) that costs tens of milliseconds of CPU:
// the Basic style's spinner, which turns at the display's rate, kept several
// cores busy while the seller only waited. This one steps `stepsPerSecond`
// times a second, which still reads as turning, and only while it is shown.
BusyIndicator {
    id: control
    property int stepsPerSecond: 8
    // The dot that leads, 0 to 7; the others fade behind it.
    property int step: 0
    // Whether it steps now: while running and shown.
    readonly property bool stepping: stepper.running

    implicitWidth: 16
    implicitHeight: 16
    padding: 0
    running: visible
    palette.dark: Theme.sub

    contentItem: Item {
        id: ring
        readonly property int dots: 8
        readonly property real dotSize: Math.max(2, Math.round(width * 0.2))
        readonly property real radius: (Math.min(width, height) - dotSize) / 2
        // The dots are made while it runs only: a page holds many spinners
        // that are not shown (one in every button).
        Repeater {
            model: control.running ? ring.dots : 0
            Rectangle {
                required property int index
                readonly property real angle: 2 * Math.PI * index / ring.dots
                // How far behind the leading dot: 0 leads, 7 is the faintest.
                readonly property int behind: (control.step - index + ring.dots) % ring.dots
                width: ring.dotSize
                height: ring.dotSize
                radius: width / 2
                x: ring.width / 2 + ring.radius * Math.sin(angle) - width / 2
                y: ring.height / 2 - ring.radius * Math.cos(angle) - height / 2
                color: control.palette.dark
                opacity: control.running ? 1 - behind * 0.11 : 0.3
            }
        }
    }

    Timer {
        id: stepper
        interval: Math.round(1000 / Math.max(1, control.stepsPerSecond))
        repeat: true
        running: control.running && control.visible
        onTriggered: control.step = (control.step + 1) % 8
    }
}
