import QtQuick
import QtQuick.Layouts
import Mavelo

// The main-image tool's action bar under its settings: generate the current
// shot, generate them all, export the package.
Rectangle {
    id: actions
    required property MainImageTool tool
    // The active shot and the image runs.
    required property WorkbenchProduct product
    required property ImageRuns runs

    Layout.fillWidth: true
    implicitHeight: bar.implicitHeight + 24
    color: "white"
    ColumnLayout {
        id: bar
        x: 16
        y: 12
        width: parent.width - 32
        spacing: 8
        FlatButton {
            objectName: "generateOneButton"
            Layout.fillWidth: true
            text: actions.runs.generating ? "生成中…" : "生成当前主图"
            enabled: !actions.runs.generating
            size: 14
            weight: Font.Bold
            textColor: "white"
            fill: Theme.brand
            radius: 12
            implicitHeight: 46
            onClicked: actions.tool.generateOne(actions.product.activeShot)
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            FlatButton {
                objectName: "generateAllButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "一键生成 " + actions.tool.mainCount + " 张"
                enabled: !actions.runs.generating
                size: 12.5
                weight: Font.Bold
                textColor: Theme.brand
                stroke: Theme.brand
                strokeWidth: 1.2
                radius: 10
                implicitHeight: 38
                onClicked: actions.tool.generateAll()
            }
            FlatButton {
                objectName: "exportPackageButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "导出"
                symbol: "qrc:/icons/square.and.arrow.down.svg"
                spacing: 4
                size: 12.5
                textColor: Theme.sub
                fill: Theme.field
                radius: 10
                implicitHeight: 38
                onClicked: actions.tool.exportPackage()
            }
        }
    }
}
