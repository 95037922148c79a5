import QtQuick
import Mavelo

// A tool as the page lays it out: the centre column, a divider and the
// 330-wide right column, each panel built with what the page hands it.
Rectangle {
    id: frame
    property string rightFile
    color: "white"

    // What the page hands each panel.
    function inputs(file, model) {
        switch (file) {
        case "PosterCenter": return { "tool": model.poster, "runs": model.runs }
        case "PosterRight": return { "tool": model.poster, "product": model.product, "runs": model.runs }
        case "CopyRight": return { "tool": model.copy, "product": model.product }
        case "DetailCenter": return { "tool": model.detail, "runs": model.runs, "product": model.product }
        case "DetailRight": return { "tool": model.detail, "runs": model.runs }
        case "PageMainRight": return { "m": model }
        case "MainCopyGroup": return { "product": model.product, "copy": model.copy }
        case "MainCenter":
        case "Filmstrip": return { "tool": model.mainImages, "product": model.product, "runs": model.runs }
        case "CopyCenter": return { "product": model.product }
        case "PageVideoCenter": return { "m": model }
        case "VideoCenter": return { "tool": model.video, "product": model.product, "productList": model.productList }
        case "VideoRight": return { "tool": model.video, "productList": model.productList }
        case "SkuCenter":
        case "SkuRight": return { "tool": model.sku, "runs": model.runs }
        default: return { "m": model }
        }
    }

    function open(model, centreFile, rightFile) {
        frame.rightFile = rightFile
        centreLoader.setSource("qrc:/Mavelo/" + centreFile + ".qml", frame.inputs(centreFile, model))
        if (rightFile !== "")
            rightLoader.setSource("qrc:/Mavelo/" + rightFile + ".qml", frame.inputs(rightFile, model))
    }

    Loader {
        id: centreLoader
        objectName: "panelCentre"
        width: frame.rightFile === "" ? frame.width : frame.width - 331
        height: frame.height
    }
    Rectangle {
        visible: frame.rightFile !== ""
        x: frame.width - 331
        width: 1
        height: frame.height
        color: Qt.rgba(0, 0, 0, 0.1)
    }
    Loader {
        id: rightLoader
        objectName: "panelRight"
        x: frame.width - 330
        width: 330
        height: frame.height
    }
}
