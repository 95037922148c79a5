import QtQuick
import Mavelo

// A place of the page that shows one panel file by name ("SkuCenter" for
// qrc:/Mavelo/SkuCenter.qml), built with the page's model as its `m`
// property (declare `property WorkbenchModel m` or `required property
// WorkbenchModel m`). The empty name shows nothing. The panel fills the slot;
// a slot without a height of its own takes the panel's implicit height.
Item {
    id: slot
    property string file
    property WorkbenchModel m
    readonly property alias item: loader.item
    property bool ready: false

    implicitHeight: loader.item ? loader.item.implicitHeight : 0
    implicitWidth: loader.item ? loader.item.implicitWidth : 0

    function reload() {
        if (!ready)
            return
        if (file === "")
            loader.source = ""
        else
            loader.setSource("qrc:/Mavelo/" + file + ".qml", { "m": slot.m })
    }

    Loader {
        id: loader
        anchors.fill: parent
    }
    onFileChanged: reload()
    Component.onCompleted: {
        ready = true
        reload()
    }
}
