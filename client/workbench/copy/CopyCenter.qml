import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The centre column of the copy tool: a read-only preview of the Chinese copy.
ScrollView {
    id: root
    // The product's texts it previews (the copy tool's own state
    // shows only in the right column).
    required property WorkbenchProduct product

    contentWidth: availableWidth
    contentHeight: preview.implicitHeight + 56
    clip: true
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    component PreviewRow: Column {
        id: row
        property string label
        property string value
        Layout.fillWidth: true
        spacing: 5
        PageText {
            text: row.label
            size: 11
            font.weight: Font.DemiBold
            color: Theme.sub
        }
        Rectangle {
            width: row.width
            height: valueText.implicitHeight + 24
            radius: 10
            color: Theme.field
            PageText {
                id: valueText
                objectName: row.objectName + ":value"
                x: 12
                y: 12
                width: parent.width - 24
                text: row.value === "" ? "—" : row.value
                size: 15
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
        }
    }

    ColumnLayout {
        id: preview
        objectName: "copyPreview"
        width: Math.min(520, root.availableWidth - 56)
        height: implicitHeight
        x: Math.max(28, (root.availableWidth - width) / 2)
        y: 28
        spacing: 16

        PageText {
            text: "标题卖点预览"
            size: 14
            font.weight: Font.ExtraBold
        }
        PreviewRow {
            objectName: "previewSearchTitle"
            label: "搜索标题"
            value: root.product.productName
        }
        PreviewRow {
            objectName: "previewTitle"
            label: "主图卖点标题"
            value: root.product.title
        }
        PreviewRow {
            objectName: "previewSubtitle"
            label: "副标题"
            value: root.product.subtitle
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            PageText {
                text: "卖点"
                size: 11
                font.weight: Font.DemiBold
                color: Theme.sub
            }
            Repeater {
                model: root.product.points
                delegate: RowLayout {
                    required property string modelData
                    objectName: "previewPoint"
                    Layout.fillWidth: true
                    spacing: 8
                    Rectangle {
                        Layout.preferredWidth: 5
                        Layout.preferredHeight: 5
                        radius: 2.5
                        color: Theme.brand
                    }
                    PageText {
                        Layout.fillWidth: true
                        text: modelData
                        size: 13
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
