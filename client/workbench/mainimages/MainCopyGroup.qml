import QtQuick
import QtQuick.Layouts
import Mavelo

// The main-image tool's copy: the rewrite button, the search title, the
// selling-point title, the subtitle and the extra selling points.
ColumnLayout {
    id: group
    required property WorkbenchProduct product
    // Its button runs the copy tool.
    required property CopyTool copy

    Layout.fillWidth: true
    spacing: 16

    // 6. Copy header
    RowLayout {
        Layout.fillWidth: true
        SectionTitle { text: "标题 · 卖点" }
        Item { Layout.fillWidth: true }
        FlatButton {
            objectName: "rewriteButton"
            text: group.copy.copyBusy ? "改写中…" : "AI 改写卖点"
            busy: group.copy.copyBusy
            enabled: !group.copy.copyBusy
            size: 11
            textColor: Theme.brand
            stroke: Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.5)
            radius: 7
            spacing: 4
            implicitHeight: 26
            leftPadding: 10
            rightPadding: 10
            onClicked: group.copy.generateCopy()
        }
    }

    // 7-9. Copy fields
    LabeledField {
        objectName: "searchTitleField"
        Layout.fillWidth: true
        label: "搜索标题"
        text: group.product.productName
        onEdited: text => group.product.productName = text
    }
    LabeledField {
        objectName: "mainTitleField"
        Layout.fillWidth: true
        label: "主图卖点标题"
        text: group.product.title
        onEdited: text => group.product.title = text
    }
    LabeledField {
        objectName: "subtitleField"
        Layout.fillWidth: true
        label: "副标题"
        text: group.product.subtitle
        onEdited: text => group.product.subtitle = text
    }

    // 10. Supplementary points
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldCaption { text: "补充利益点（每行一个）" }
        PanelTextArea {
            objectName: "pointsEditor"
            caption: "补充利益点（每行一个）"
            Layout.fillWidth: true
            implicitHeight: 88
            text: group.product.pointsText
            onEdited: text => group.product.pointsText = text
        }
    }
}
