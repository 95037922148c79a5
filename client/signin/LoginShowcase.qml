import QtQuick
import QtQuick.Layouts
import Mavelo

// The showcase panel of the sign-in page: the brand, what the client does,
// a before/after pair of pictures and the three steps. It stands on the brand
// gradient, which the page draws under it from its first frame on.
Item {
    id: showcase
    objectName: "showcase"

    // One picture of the before/after block with its label badge.
    component ShowcaseTile: Item {
        property alias source: picture.source
        property alias hasPicture: picture.hasPicture
        property alias leftRadius: picture.leftRadius
        property alias rightRadius: picture.rightRadius
        property alias label: badgeText.text
        property alias tint: badge.color
        clip: true
        CoverPicture {
            id: picture
            anchors.fill: parent
            fallbackColor: Theme.field
        }
        Rectangle {
            id: badge
            x: 8
            y: 8
            width: badgeText.implicitWidth + 16
            height: badgeText.implicitHeight + 6
            radius: 6
            PageText {
                id: badgeText
                anchors.centerIn: parent
                size: 10
                font.weight: Font.Bold
                color: "white"
            }
        }
    }

    component StepChip: Rectangle {
        id: chip
        property alias number: numberText.text
        property alias step: stepText.text
        implicitHeight: 21 + 18
        radius: 12
        color: Qt.rgba(1, 1, 1, 0.13)
        border.color: Qt.rgba(1, 1, 1, 0.24)
        border.width: 1
        Row {
            anchors.centerIn: parent
            spacing: 6
            Rectangle {
                width: 21
                height: 21
                radius: 7
                color: "white"
                PageText {
                    id: numberText
                    anchors.centerIn: parent
                    size: 11
                    font.weight: Font.Black
                    color: Theme.brand
                }
            }
            PageText {
                id: stepText
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, chip.width - 20 - 21 - 6)
                size: 11
                font.weight: Font.Bold
                color: "white"
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    BlurredShape {
        id: firstGlow
        x: 340 - extent
        y: -110 - extent
        width: 300 + 2 * extent
        height: 300 + 2 * extent
        color: Qt.rgba(1, 1, 1, 0.12)
        cornerRadius: 150
        blurRadius: 8
    }
    Rectangle {
        x: -120
        y: 380
        width: 280
        height: 280
        radius: 140
        color: Qt.rgba(1, 1, 1, 0.08)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 44
        spacing: 0

        RowLayout {
            objectName: "brandRow"
            spacing: 10
            Rectangle {
                Layout.preferredWidth: 38
                Layout.preferredHeight: 38
                radius: 11
                color: Qt.rgba(1, 1, 1, 0.18)
                border.color: Qt.rgba(1, 1, 1, 0.3)
                border.width: 1
                PageText {
                    anchors.centerIn: parent
                    text: "映"
                    size: 19
                    font.weight: Font.Black
                    color: "white"
                }
            }
            ColumnLayout {
                spacing: 3
                RowLayout {
                    spacing: 7
                    PageText {
                        text: "映岚"
                        size: 19
                        font.weight: Font.Black
                        color: "white"
                    }
                    Rectangle {
                        Layout.preferredWidth: chipText.implicitWidth + 12
                        Layout.preferredHeight: chipText.implicitHeight + 4
                        radius: 6
                        color: Qt.rgba(1, 1, 1, 0.18)
                        PageText {
                            id: chipText
                            anchors.centerIn: parent
                            text: "映岚AI矩阵"
                            size: 9
                            font.weight: Font.ExtraBold
                            color: "white"
                        }
                    }
                }
                PageText {
                    text: "YINGLAN AI · MAVELO"
                    size: 8.5
                    font.weight: Font.DemiBold
                    font.letterSpacing: 2
                    color: Qt.rgba(1, 1, 1, 0.78)
                }
            }
        }

        Item { Layout.fillHeight: true; Layout.minimumHeight: 20 }

        PageText {
            id: headline
            objectName: "headline"
            Layout.fillWidth: true
            text: "国内上新、跨境铺货\n一套图文快速开卖"
            size: 28
            font.weight: Font.Black
            color: "white"
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.round(size * 1.3) + 4
        }
        PageText {
            Layout.fillWidth: true
            Layout.topMargin: 12
            text: "面向淘宝/天猫、拼多多、抖店和 TikTok Shop 卖家 —— 少找设计、少返工、少卡英文，一个人也能批量上新。"
            size: 12.5
            color: Qt.rgba(1, 1, 1, 0.86)
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.round(size * 1.4) + 3
        }

        Item {
            id: beforeAfter
            objectName: "beforeAfter"
            Layout.fillWidth: true
            Layout.topMargin: 22
            Layout.preferredHeight: 210

            BlurredShape {
                anchors.fill: parent
                anchors.margins: -extent
                color: Qt.rgba(0, 0, 0, 0.34)
                cornerRadius: 16
                blurRadius: 18
                offsetY: 10
            }
            Rectangle {
                anchors.fill: parent
                radius: 16
                color: "white"
            }
            ShowcaseTile {
                id: beforeTile
                objectName: "beforeTile"
                width: (beforeAfter.width - 2) / 2
                height: beforeAfter.height
                source: "qrc:/web/assets/showcase_before.jpg"
                label: "1688 实拍原图"
                tint: Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.62)
                leftRadius: 16
            }
            Rectangle {
                objectName: "beforeAfterBar"
                x: beforeTile.width
                width: 2
                height: beforeAfter.height
                color: Qt.rgba(1, 1, 1, 0.72)
            }
            ShowcaseTile {
                objectName: "afterTile"
                x: beforeTile.width + 2
                width: beforeTile.width
                height: beforeAfter.height
                source: "qrc:/web/assets/showcase_after.jpg"
                label: "AI 生成主图"
                tint: Theme.brand
                rightRadius: 16
            }
            Rectangle {
                anchors.fill: parent
                radius: 16
                color: "transparent"
                border.color: Qt.rgba(1, 1, 1, 0.28)
                border.width: 1
            }
        }

        PageText {
            Layout.fillWidth: true
            Layout.topMargin: 10
            text: "随手拍 / 采集图 → 一键生成平台主图 · 保留你的真实商品，只换场景与排版"
            size: 11.5
            color: Qt.rgba(1, 1, 1, 0.88)
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }

        RowLayout {
            objectName: "steps"
            Layout.fillWidth: true
            Layout.topMargin: 16
            spacing: 8
            StepChip { Layout.fillWidth: true; Layout.preferredWidth: 1; number: "1"; step: "传图 / 采集" }
            StepChip { Layout.fillWidth: true; Layout.preferredWidth: 1; number: "2"; step: "AI 提炼卖点" }
            StepChip { Layout.fillWidth: true; Layout.preferredWidth: 1; number: "3"; step: "生成整套 · 导出" }
        }

        Item { Layout.fillHeight: true; Layout.minimumHeight: 20 }

        RowLayout {
            spacing: 8
            SymbolIcon {
                Layout.preferredWidth: 15
                Layout.preferredHeight: 15
                source: "qrc:/icons/signin-seal-check.svg"
                opacity: 0.9
            }
            PageText {
                text: "国内主图 · 跨境 Listing · 详情卖点 · 短视频钩子"
                size: 12
                color: Qt.rgba(1, 1, 1, 0.9)
            }
        }
    }
}
