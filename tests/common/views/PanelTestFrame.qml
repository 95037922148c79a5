import QtQuick
import Mavelo

// A tool as the page lays it out: the centre column, a divider and the
// 330-wide right column, each panel built as the page builds it (PanelSlot:
// handed what it declares, from the model's parts and its table of tools).
Rectangle {
    id: frame
    property QtObject model
    property string centreFile
    property string rightFile
    color: "white"

    function open(model, centreFile, rightFile) {
        frame.model = model
        frame.centreFile = centreFile
        frame.rightFile = rightFile
    }

    PanelSlot {
        objectName: "panelCentre"
        width: frame.rightFile === "" ? frame.width : frame.width - 331
        height: frame.height
        parts: frame.model
        panel: frame.centreFile
    }
    Rectangle {
        visible: frame.rightFile !== ""
        x: frame.width - 331
        width: 1
        height: frame.height
        color: Qt.rgba(0, 0, 0, 0.1)
    }
    PanelSlot {
        objectName: "panelRight"
        x: frame.width - 330
        width: 330
        height: frame.height
        parts: frame.model
        panel: frame.rightFile
    }
}
