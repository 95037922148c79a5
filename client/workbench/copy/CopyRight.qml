import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The right column of the copy tool: generate and edit the Chinese copy,
// generate, read and copy the English copy (under it, whose it is while
// another product is open), and export everything as text.
ToolColumn {
    id: root
    required property CopyTool tool
    // The product's texts, which the copy fields edit.
    required property WorkbenchProduct product

    SectionTitle { text: "标题 · 卖点" }
    PanelNote { text: "AI 按商品与已知卖点生成一套标题文案，可继续手动编辑；生成的文案会同步用于主图/海报。" }

    PrimaryButton {
        objectName: "copyGenerateButton"
        Layout.fillWidth: true
        busy: root.tool.copyBusy
        enabled: !root.tool.copyBusy
        text: root.tool.copyBusy ? "生成中…" : "AI 生成标题卖点"
        onClicked: root.tool.generateCopy()
    }

    LabeledField {
        objectName: "copySearchTitleField"
        Layout.fillWidth: true
        label: "搜索标题"
        text: root.product.productName
        onEdited: text => root.product.productName = text
    }
    LabeledField {
        objectName: "copyTitleField"
        Layout.fillWidth: true
        label: "主图卖点标题"
        text: root.product.title
        onEdited: text => root.product.title = text
    }
    LabeledField {
        objectName: "copySubtitleField"
        Layout.fillWidth: true
        label: "副标题"
        text: root.product.subtitle
        onEdited: text => root.product.subtitle = text
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        PageText {
            text: "卖点（每行一个）"
            size: 11
            font.weight: Font.DemiBold
            color: Theme.sub
        }
        PanelTextArea {
            objectName: "copyPointsEditor"
            caption: "卖点（每行一个）"
            Layout.fillWidth: true
            implicitHeight: 100
            text: root.product.pointsText
            onEdited: text => root.product.pointsText = text
        }
    }

    Divider {
        Layout.fillWidth: true
        Layout.topMargin: 2
        Layout.bottomMargin: 2
    }

    RowLayout {
        Layout.fillWidth: true
        PageText {
            text: "跨境英文文案"
            size: 12.5
            font.weight: Font.Bold
        }
        Item { Layout.fillWidth: true }
        FlatButton {
            objectName: "copyEnGenerateButton"
            implicitHeight: 26
            radius: 7
            stroke: Theme.alpha(Theme.brand, 0.5)
            size: 11
            textColor: Theme.brand
            spacing: 4
            busy: root.tool.copyEnBusy
            enabled: !root.tool.copyEnBusy
            text: root.tool.copyEnBusy ? "生成中…" : "AI 生成英文"
            onClicked: root.tool.generateCopyEn()
        }
    }

    // The English copy: read-only, selectable plain text.
    Rectangle {
        visible: root.tool.copyEnText !== ""
        Layout.fillWidth: true
        implicitHeight: englishBox.implicitHeight + 24
        radius: 10
        color: Theme.field
        border.width: 1
        border.color: Theme.hair
        TextEdit {
            id: englishBox
            objectName: "copyEnBox"
            x: 12
            y: 12
            width: parent.width - 24
            text: root.tool.copyEnText
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.family: Theme.fontFamily
            font.pointSize: 12 * 72 / (Screen.logicalPixelDensity > 0 ? Screen.logicalPixelDensity * 25.4 : 96)
            color: Theme.ink
            selectionColor: Theme.alpha(Theme.brand, 0.3)
            selectedTextColor: Theme.ink
        }
    }
    PageText {
        objectName: "copyEnFrom"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        visible: root.tool.copyEnFrom !== ""
        Layout.fillWidth: true
        Layout.topMargin: -8
        text: root.tool.copyEnFrom
        size: 11
        color: Theme.sub
        elide: Text.ElideRight
    }
    FlatButton {
        objectName: "copyEnCopyButton"
        visible: root.tool.copyEnText !== ""
        Layout.fillWidth: true
        implicitHeight: 34
        radius: 9
        fill: Theme.field
        size: 11.5
        textColor: Theme.sub
        text: "复制英文文案"
        onClicked: root.tool.copyEnToClipboard()
    }

    ExportButton {
        objectName: "copyExportButton"
        Layout.fillWidth: true
        text: "导出文案（.txt）"
        onClicked: root.tool.exportCopyDoc()
    }
}
