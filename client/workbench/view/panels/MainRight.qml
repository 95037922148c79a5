import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The right column of the main-image tool: the shop's visual group, the ways
// a product comes in (link, photos, sheet), the copy fields, the generation
// parameters, and the action bar that generates and exports the main images.
ColumnLayout {
    id: root
    required property WorkbenchModel m
    // The palette of the visual group, or nothing.
    readonly property var groupPalette: m.visualGroupPalette

    spacing: 0

    component FieldCaption: PageText {
        size: 11
        font.weight: Font.DemiBold
        color: Theme.sub
    }

    ScrollView {
        id: scroller
        objectName: "mainSettingsScroll"
        FocusInView { flickable: scroller.contentItem }
        Layout.fillWidth: true
        Layout.fillHeight: true
        contentWidth: availableWidth
        contentHeight: stack.implicitHeight + 32
        clip: true
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        ScrollBar.vertical.policy: ScrollBar.AsNeeded

        ColumnLayout {
            id: stack
            objectName: "mainSettingsStack"
            x: 16
            y: 16
            width: scroller.availableWidth - 32
            height: implicitHeight
            spacing: 16

            // 1. Visual group of the shop preset
            Rectangle {
                objectName: "visualGroupCard"
                visible: root.m.luneboActive
                Layout.fillWidth: true
                implicitHeight: card.implicitHeight + 20
                radius: 10
                color: Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.06)

                ColumnLayout {
                    id: card
                    x: 10
                    y: 10
                    width: parent.width - 20
                    spacing: 9
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        ColumnLayout {
                            spacing: 2
                            PageText {
                                text: "本链接视觉组 · Lunebo"
                                size: 10
                                color: Theme.sub
                            }
                            RowLayout {
                                spacing: 5
                                PageText {
                                    objectName: "visualGroupName"
                                    text: root.m.visualGroupName !== "" ? root.m.visualGroupName : "自动匹配中…"
                                    size: 13
                                    font.weight: Font.Bold
                                }
                                Rectangle {
                                    objectName: "visualGroupAutoBadge"
                                    visible: root.m.visualGroupAuto
                                    implicitWidth: autoText.implicitWidth + 10
                                    implicitHeight: autoText.implicitHeight + 2
                                    radius: height / 2
                                    color: Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.12)
                                    PageText {
                                        id: autoText
                                        anchors.centerIn: parent
                                        text: "AI 自动"
                                        size: 8.5
                                        font.weight: Font.Bold
                                        color: Theme.brand
                                    }
                                }
                            }
                        }
                        Item { Layout.fillWidth: true }
                        FlatButton {
                            objectName: "cycleGroupButton"
                            text: "换一组"
                            size: 11
                            weight: Font.Bold
                            textColor: Theme.brand
                            stroke: Theme.brand
                            radius: 7
                            implicitHeight: 28
                            leftPadding: 10
                            rightPadding: 10
                            onClicked: root.m.cycleLinkGroup()
                        }
                    }
                    RowLayout {
                        objectName: "swatchRow"
                        visible: !!root.groupPalette
                        spacing: 5
                        Repeater {
                            model: root.groupPalette ? root.groupPalette.swatchHexes : []
                            delegate: Rectangle {
                                required property string modelData
                                objectName: "swatch"
                                implicitWidth: 18
                                implicitHeight: 18
                                radius: 4
                                color: root.m.colorFromHex(modelData)
                                border.width: 1
                                border.color: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.14)
                            }
                        }
                        PageText {
                            text: "当前配色"
                            size: 9.5
                            color: Theme.sub
                        }
                    }
                    PageText {
                        objectName: "paletteLine"
                        visible: !!root.groupPalette
                        Layout.fillWidth: true
                        readonly property var p: root.groupPalette
                        text: p ? "底色 " + p.base + " · 主色 " + p.main + " · 辅助 " + p.accent + " · 文字 " + p.text : ""
                        size: 10
                        color: Theme.sub
                        wrapMode: Text.Wrap
                    }
                }
            }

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
                    text: root.m.linkInput
                    onTextEdited: root.m.linkInput = text
                }
                FlatButton {
                    objectName: "collectButton"
                    text: root.m.collecting ? "采集中" : "采集"
                    busy: root.m.collecting
                    enabled: !root.m.collecting
                    size: 12
                    weight: Font.Bold
                    textColor: "white"
                    fill: Theme.brand
                    radius: 8
                    spacing: 4
                    implicitHeight: 36
                    leftPadding: 12
                    rightPadding: 12
                    onClicked: root.m.collect()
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
                onClicked: root.m.uploadImages()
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
                    onClicked: root.m.importProducts()
                }
                FlatButton {
                    objectName: "productCountButton"
                    visible: root.m.productList.count > 0
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "选品表 " + root.m.productList.count + " 个"
                    size: 12
                    textColor: Theme.brand
                    fill: Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.08)
                    radius: 8
                    implicitHeight: 34
                    onClicked: root.m.productListOpen = true
                }
            }

            // 6. Copy header
            RowLayout {
                Layout.fillWidth: true
                SectionTitle { text: "标题 · 卖点" }
                Item { Layout.fillWidth: true }
                FlatButton {
                    objectName: "rewriteButton"
                    text: root.m.copyBusy ? "改写中…" : "AI 改写卖点"
                    busy: root.m.copyBusy
                    enabled: !root.m.copyBusy
                    size: 11
                    textColor: Theme.brand
                    stroke: Qt.rgba(Theme.brand.r, Theme.brand.g, Theme.brand.b, 0.5)
                    radius: 7
                    spacing: 4
                    implicitHeight: 26
                    leftPadding: 10
                    rightPadding: 10
                    onClicked: root.m.generateCopy()
                }
            }

            // 7-9. Copy fields
            LabeledField {
                objectName: "searchTitleField"
                Layout.fillWidth: true
                label: "搜索标题"
                text: root.m.productName
                onEdited: text => root.m.productName = text
            }
            LabeledField {
                objectName: "mainTitleField"
                Layout.fillWidth: true
                label: "主图卖点标题"
                text: root.m.title
                onEdited: text => root.m.title = text
            }
            LabeledField {
                objectName: "subtitleField"
                Layout.fillWidth: true
                label: "副标题"
                text: root.m.subtitle
                onEdited: text => root.m.subtitle = text
            }

            // 10. Supplementary points
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                FieldCaption { text: "补充利益点（每行一个）" }
                PanelTextArea {
                    objectName: "pointsEditor"
                    Layout.fillWidth: true
                    implicitHeight: 88
                    text: root.m.pointsText
                    onEdited: text => root.m.pointsText = text
                }
            }

            // 11-13. Parameters
            SectionTitle { text: "生成参数" }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                PageText {
                    text: "参考强度"
                    size: 11.5
                    color: Theme.sub
                }
                Slider {
                    id: strength
                    objectName: "strengthSlider"
                    Layout.fillWidth: true
                    from: 0
                    to: 100
                    value: root.m.refStrength
                    onMoved: root.m.refStrength = Math.trunc(value)
                    background: Rectangle {
                        x: strength.leftPadding
                        y: strength.topPadding + strength.availableHeight / 2 - height / 2
                        width: strength.availableWidth
                        height: 4
                        radius: 2
                        color: Theme.hair
                        Rectangle {
                            width: strength.visualPosition * parent.width
                            height: parent.height
                            radius: 2
                            color: Theme.brand
                        }
                    }
                    handle: Rectangle {
                        x: strength.leftPadding + strength.visualPosition * (strength.availableWidth - width)
                        y: strength.topPadding + strength.availableHeight / 2 - height / 2
                        width: 16
                        height: 16
                        radius: 8
                        color: "white"
                        border.width: 1
                        border.color: Qt.rgba(0, 0, 0, 0.15)
                        FocusRing {
                            owner: strength
                            controlRadius: 8
                            inset: 2
                        }
                    }
                }
                PageText {
                    objectName: "strengthValue"
                    Layout.preferredWidth: 38
                    horizontalAlignment: Text.AlignHCenter
                    text: root.m.refStrength + "%"
                    size: 11.5
                    font.weight: Font.Bold
                }
            }
            PageText {
                objectName: "strengthWord"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                text: root.m.refStrengthWord
                size: 10.5
                color: Theme.sub
            }

            // 14. Keep strategy
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                FieldCaption { text: "保留策略" }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Repeater {
                        model: root.m.keepOptions
                        delegate: KeepChip {
                            required property var modelData
                            objectName: "keepChip:" + modelData.key
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            m: root.m
                            option: modelData
                        }
                    }
                }
                PageText {
                    objectName: "keepCaption"
                    text: root.m.keepObj.desc
                    size: 10
                    color: Theme.sub
                }
            }

            // 15. Custom requirement
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                FieldCaption { text: "补充生成要求" }
                PanelTextField {
                    objectName: "customPromptField"
                    Layout.fillWidth: true
                    placeholderText: "例如：改成拼多多强促销风 / 加夏日场景"
                    text: root.m.customPrompt
                    onTextEdited: root.m.customPrompt = text
                }
            }

            // 16-18. Switches
            PanelSwitch {
                objectName: "withTextSwitch"
                Layout.fillWidth: true
                text: "主图带卖点文字"
                checked: root.m.withText
                onToggled: root.m.withText = checked
            }
            PanelSwitch {
                objectName: "batchAnchorSwitch"
                Layout.fillWidth: true
                text: "统一风格（用已生成图作风格锚）"
                checked: root.m.batchAnchor
                onToggled: root.m.batchAnchor = checked
            }
            PanelSwitch {
                objectName: "tkUGCSwitch"
                Layout.fillWidth: true
                visible: root.m.isTikTok
                text: "TikTok UGC 生活方式"
                checked: root.m.tkUGC
                onToggled: root.m.tkUGC = checked
            }
            Item { Layout.preferredHeight: 0 }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Theme.hair
    }

    // Action bar
    Rectangle {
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
                text: root.m.generating ? "生成中…" : "生成当前主图"
                enabled: !root.m.generating
                size: 14
                weight: Font.Bold
                textColor: "white"
                fill: Theme.brand
                radius: 12
                implicitHeight: 46
                onClicked: root.m.generateOne(root.m.activeShot)
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                FlatButton {
                    objectName: "generateAllButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "一键生成 " + root.m.mainCount + " 张"
                    enabled: !root.m.generating
                    size: 12.5
                    weight: Font.Bold
                    textColor: Theme.brand
                    stroke: Theme.brand
                    strokeWidth: 1.2
                    radius: 10
                    implicitHeight: 38
                    onClicked: root.m.generateAll()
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
                    onClicked: root.m.exportPackage()
                }
            }
        }
    }
}
