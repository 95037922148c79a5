import QtQuick
import QtQuick.Controls.Basic
import Mavelo

// A button without platform chrome: its look is only what is set here (fill,
// corner radius, outline, text, an optional symbol and a busy spinner before
// the label). The base of every button of the workbench page.
Button {
    id: control
    property real size: 12.5
    property int weight: Font.DemiBold
    property color textColor: Theme.ink
    property color fill: "transparent"
    property color stroke: "transparent"
    property real strokeWidth: 1
    property real radius: 0
    property url symbol: ""
    property real symbolSize: 12
    property color symbolColor: textColor
    property bool busy: false
    property int alignment: Qt.AlignHCenter
    // Opacity of the whole button while it is disabled: dimmed as a desktop
    // dims a disabled button, so that it never looks like it would act.
    property real disabledOpacity: 0.45
    // How far the keyboard focus ring lies outside the button (negative:
    // inside, for a button that fills a clipped list).
    property real focusRingInset: 3

    padding: 0
    spacing: 6
    leftPadding: 10
    rightPadding: 10
    opacity: enabled ? 1 : disabledOpacity
    focusPolicy: Qt.TabFocus

    background: Rectangle {
        radius: control.radius
        color: control.fill
        // A border of whole pixels; a fraction (1.2, 1.5) is drawn as it is below.
        border.width: control.stroke.a > 0 && Number.isInteger(control.strokeWidth) ? control.strokeWidth : 0
        border.color: control.stroke
        opacity: control.down ? 0.85 : 1
        RoundedOutline {
            anchors.fill: parent
            visible: control.stroke.a > 0 && !Number.isInteger(control.strokeWidth)
            color: control.stroke
            radius: control.radius
            lineWidth: control.strokeWidth
        }
        FocusRing {
            owner: control
            controlRadius: control.radius
            inset: control.focusRingInset
        }
    }
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            spacing: control.spacing
            anchors.verticalCenter: parent.verticalCenter
            x: control.alignment === Qt.AlignLeft ? 0
               : control.alignment === Qt.AlignRight ? parent.width - width : (parent.width - width) / 2
            opacity: control.down ? 0.75 : 1
            Spinner {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.busy
                palette.dark: control.textColor
            }
            TintedIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.symbol.toString() !== ""
                width: control.symbolSize
                height: control.symbolSize
                source: control.symbol
                color: control.symbolColor
            }
            PageText {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                size: control.size
                font.weight: control.weight
                color: control.textColor
            }
        }
    }
}
