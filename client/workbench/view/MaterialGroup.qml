import QtQuick
import QtQuick.Layouts
import Mavelo

// The ways a product comes in, in the main-image tool's column: the product
// link the page collects from, the tool's photo upload, the page's
// selection-sheet import and the count of products it brought.
ColumnLayout {
    id: group
    required property MainImageTool tool
    // The page: the link, its collection, the sheet import and the product list.
    required property WorkbenchModel m

    Layout.fillWidth: true
    spacing: 16

    // 2. Material
    SectionTitle {
        objectName: "materialTitle"
        text: "商品素材"
    }

    // 3. Link row
    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        PanelTextField {
            objectName: "linkField"
            Layout.fillWidth: true
            placeholderText: "粘贴 1688 / 淘宝 / 天猫链接"
            text: group.m.linkInput
            onTextEdited: group.m.linkInput = text
        }
        FlatButton {
            objectName: "collectButton"
            text: group.m.collecting ? "采集中" : "采集"
            busy: group.m.collecting
            enabled: !group.m.collecting
            size: 12
            weight: Font.Bold
            textColor: "white"
            fill: Theme.brand
            radius: 8
            spacing: 4
            implicitHeight: 36
            leftPadding: 12
            rightPadding: 12
            onClicked: group.m.collect()
        }
    }

    // 4. Upload
    FlatButton {
        objectName: "uploadButton"
        Layout.fillWidth: true
        text: "上传素材"
        symbol: "qrc:/icons/square.and.arrow.up.svg"
        symbolSize: 14
        size: 12.5
        weight: Font.Bold
        textColor: Theme.brand
        stroke: Theme.brand
        strokeWidth: 1.2
        radius: 10
        implicitHeight: 40
        onClicked: group.tool.uploadImages()
    }

    // 5. Sheet import and the product count
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        FlatButton {
            objectName: "importSheetButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: "导入选品表"
            size: 12
            textColor: Theme.sub
            fill: Theme.field
            radius: 8
            implicitHeight: 34
            onClicked: group.m.importProducts()
        }
        FlatButton {
            objectName: "productCountButton"
            visible: group.m.productList.count > 0
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: "选品表 " + group.m.productList.count + " 个"
            size: 12
            textColor: Theme.brand
            fill: Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.08)
            radius: 8
            implicitHeight: 34
            onClicked: group.m.productListOpen = true
        }
    }
}
