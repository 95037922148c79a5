pragma Singleton
import QtQuick
import Mavelo

// The client's colours, the same on every page.
QtObject {
    readonly property color brand: Qt.rgba(0.941, 0.325, 0.106, 1)
    readonly property color ink: Qt.rgba(0.11, 0.094, 0.078, 1)
    readonly property color sub: Qt.rgba(0.541, 0.51, 0.463, 1)
    readonly property color hair: Qt.rgba(0.925, 0.905, 0.871, 1)
    readonly property color field: Qt.rgba(0.98, 0.969, 0.953, 1)
    readonly property color canvasTop: Qt.rgba(1.0, 0.957, 0.922, 1)
    readonly property color canvasBg: Qt.rgba(0.953, 0.937, 0.918, 1)
    readonly property color success: Qt.rgba(0.18, 0.62, 0.42, 1)
    readonly property color windowBg: Qt.rgba(0.98, 0.97, 0.96, 1)

    // The pages' one typeface: a Latin face with the CJK face behind it
    // (PageTypeface); sizes are given in design points.
    readonly property string fontFamily: PageTypeface.family

    // A palette colour at another opacity, e.g. Theme.alpha(Theme.brand, 0.1).
    function alpha(color, opacity) {
        return Qt.rgba(color.r, color.g, color.b, opacity)
    }
}
