import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The centre column of the video tool: the product a video is made from, its
// own video, the running job with its stop control, the latest video (and
// whose it is while another product is open) and the videos made or added
// since the client started.
ColumnLayout {
    id: root
    required property VideoTool tool
    // The open product: its name and its own video.
    required property WorkbenchProduct product
    required property ProductListModel productList
    // The seller asks for the product list (to import one or switch product).
    signal productListWanted()
    readonly property bool busy: tool.videoGenBusy || tool.batchBusy

    spacing: 0

    component SmallButton: FlatButton {
        implicitHeight: 34
        leftPadding: 12
        rightPadding: 12
        radius: 9
        size: 11.5
        spacing: 4
        symbolSize: 13
    }

    component VideoFrame: Item {
        property alias urlString: video.urlString
        Layout.fillWidth: true
        Layout.maximumWidth: 320
        Layout.preferredHeight: 420
        VideoResultView {
            id: video
            anchors.fill: parent
            radius: 12
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "transparent"
            border.width: 1
            border.color: Theme.hair
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: 48
        Layout.leftMargin: 18
        Layout.rightMargin: 18
        PageText {
            text: "带货视频 · 商品直出成片"
            size: 14
            font.weight: Font.ExtraBold
        }
        Item { Layout.fillWidth: true }
        FlatButton {
            objectName: "videoListButton"
            leftPadding: 0
            rightPadding: 0
            spacing: 4
            size: 11.5
            textColor: Theme.brand
            symbol: "qrc:/icons/rectangle.stack.svg"
            symbolSize: 13
            text: root.productList.count === 0 ? "导入选品表" : "切换商品"
            onClicked: root.productListWanted()
        }
    }

    ScrollView {
        id: scroller
        objectName: "videoScroll"
        FocusInView { flickable: scroller.contentItem }
        Layout.fillWidth: true
        Layout.fillHeight: true
        contentWidth: availableWidth
        contentHeight: column.implicitHeight + 40
        clip: true
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        ColumnLayout {
            id: column
            x: 20
            y: 20
            width: scroller.availableWidth - 40
            height: implicitHeight
            spacing: 16

            // The product
            Rectangle {
                objectName: "videoProductCard"
                Layout.fillWidth: true
                implicitHeight: cardRow.implicitHeight + 24
                radius: 12
                color: Theme.alpha(Theme.brand, 0.05)
                RowLayout {
                    id: cardRow
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 12
                    Rectangle {
                        Layout.preferredWidth: 72
                        Layout.preferredHeight: 72
                        radius: 10
                        color: Theme.field
                        ShotImage {
                            anchors.fill: parent
                            visible: root.tool.hasVideoProduct
                            src: root.tool.hasVideoProduct ? root.tool.videoFrame : ""
                            radius: 10
                        }
                        TintedIcon {
                            anchors.centerIn: parent
                            visible: !root.tool.hasVideoProduct
                            width: 22
                            height: 22
                            source: "qrc:/icons/photo.svg"
                            color: Theme.sub
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 10
                            color: "transparent"
                            border.width: 1
                            border.color: Theme.hair
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        PageText {
                            objectName: "videoProductName"
                            Layout.fillWidth: true
                            text: root.product.productName
                            size: 13.5
                            font.weight: Font.Bold
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        PageText {
                            objectName: "videoProductStatus"
                            Layout.fillWidth: true
                            text: root.product.productVideoUrl !== "" ? "✓ 商品自带视频，可直接用"
                                : root.tool.hasVideoProduct ? "以此商品主图为首帧生成视频"
                                : "该商品还没有主图，先采集或导入"
                            size: 11
                            font.weight: root.product.productVideoUrl !== "" ? Font.DemiBold : Font.Normal
                            color: root.product.productVideoUrl !== "" ? Theme.success : Theme.sub
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }

            // The product's own video
            ColumnLayout {
                objectName: "ownVideoSection"
                visible: root.product.productVideoUrl !== ""
                Layout.fillWidth: true
                spacing: 8
                RowLayout {
                    spacing: 6
                    TintedIcon {
                        Layout.preferredWidth: 14
                        Layout.preferredHeight: 14
                        source: "qrc:/icons/checkmark.seal.fill.svg"
                        color: Theme.success
                    }
                    PageText {
                        text: "商品自带视频 · 直接可用"
                        size: 12.5
                        font.weight: Font.Bold
                    }
                    Rectangle {
                        implicitWidth: tagText.implicitWidth + 12
                        implicitHeight: tagText.implicitHeight + 4
                        radius: height / 2
                        color: Theme.field
                        PageText {
                            id: tagText
                            anchors.centerIn: parent
                            text: "来自商品页"
                            size: 9.5
                            font.weight: Font.Bold
                            color: Theme.sub
                        }
                    }
                }
                VideoFrame {
                    objectName: "ownVideoFrame"
                    urlString: root.product.productVideoUrl
                }
                RowLayout {
                    spacing: 8
                    SmallButton {
                        objectName: "ownVideoOpen"
                        text: "浏览器打开 / 下载"
                        symbol: "qrc:/icons/arrow.down.circle.svg"
                        textColor: "white"
                        fill: Theme.success
                        onClicked: root.tool.openVideoUrl(root.product.productVideoUrl)
                    }
                    SmallButton {
                        objectName: "ownVideoAdd"
                        text: "加入成片列表"
                        textColor: Theme.brand
                        stroke: Theme.brand
                        onClicked: root.tool.saveSourceVideoToHistory()
                    }
                    SmallButton {
                        objectName: "ownVideoCopy"
                        text: "复制链接"
                        textColor: Theme.sub
                        fill: Theme.field
                        onClicked: root.tool.copyVideoUrl(root.product.productVideoUrl)
                    }
                }
                PageText {
                    Layout.fillWidth: true
                    text: "这是商家在商品页放的视频，可直接拿去用；想要不一样的，也可在右侧 AI 另生成一条。"
                    size: 10
                    color: Theme.sub
                    wrapMode: Text.Wrap
                }
            }
            Divider {
                visible: root.product.productVideoUrl !== ""
                Layout.fillWidth: true
                Layout.topMargin: 2
                Layout.bottomMargin: 2
            }

            // The running job
            Rectangle {
                objectName: "videoBusyBar"
                visible: root.busy
                Layout.fillWidth: true
                implicitHeight: busyRow.implicitHeight + 24
                radius: 12
                color: Theme.alpha(Theme.brand, 0.07)
                RowLayout {
                    id: busyRow
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 10
                    Spinner { visible: root.busy }
                    PageText {
                        objectName: "videoBusyText"
                        Layout.fillWidth: true
                        text: root.tool.batchBusy ? (root.tool.batchStage !== "" ? root.tool.batchStage : "批量出片中…")
                                               : (root.tool.videoStage !== "" ? root.tool.videoStage : "生成中…")
                        size: 12
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                    }
                    FlatButton {
                        objectName: "videoBusyStop"
                        implicitHeight: 30
                        leftPadding: 12
                        rightPadding: 12
                        radius: 8
                        fill: Theme.field
                        size: 11.5
                        textColor: Theme.sub
                        text: "停止"
                        onClicked: root.tool.cancelVideoGen()
                    }
                }
            }

            // The latest video
            ColumnLayout {
                objectName: "latestVideoSection"
                visible: root.tool.videoResultUrl !== ""
                Layout.fillWidth: true
                spacing: 8
                PageText {
                    objectName: "latestVideoTitle"
                    // The aspect it was made in, not the one chosen since.
                    text: "最新成片 · " + (root.tool.videoResultAspect === "自带" ? "商品自带视频"
                                                                                : root.tool.videoResultAspect)
                    size: 12.5
                    font.weight: Font.Bold
                }
                VideoFrame {
                    objectName: "latestVideoFrame"
                    urlString: root.tool.videoResultUrl
                }
                // Whose video this is while another product is open.
                FromBar {
                    objectName: "videoResultFromBar"
                    lineName: "videoResultFrom"
                    text: root.tool.videoResultFrom
                }
                RowLayout {
                    spacing: 8
                    SmallButton {
                        objectName: "latestVideoOpen"
                        text: "浏览器打开 / 下载"
                        symbol: "qrc:/icons/arrow.down.circle.svg"
                        textColor: "white"
                        fill: Theme.brand
                        onClicked: root.tool.openVideoResult()
                    }
                    SmallButton {
                        objectName: "latestVideoCopy"
                        text: "复制链接"
                        textColor: Theme.sub
                        fill: Theme.field
                        onClicked: root.tool.copyVideoResultUrl()
                    }
                }
            }
            Rectangle {
                objectName: "videoHintBox"
                visible: root.tool.videoResultUrl === "" && !root.busy
                Layout.fillWidth: true
                implicitHeight: hintText.implicitHeight + 32
                radius: 10
                color: Theme.field
                PageText {
                    id: hintText
                    x: 16
                    y: 16
                    width: parent.width - 32
                    text: "右侧点「一键生成本商品视频」，用商品主图直接出一条带货短视频（约 30 秒–数分钟）。"
                    size: 12
                    color: Theme.sub
                    wrapMode: Text.Wrap
                }
            }

            // The history
            Divider {
                visible: root.tool.videoHistory.length > 0
                Layout.fillWidth: true
                Layout.topMargin: 2
                Layout.bottomMargin: 2
            }
            PageText {
                objectName: "videoHistoryTitle"
                visible: root.tool.videoHistory.length > 0
                text: "已出成片（" + root.tool.videoHistory.length + "）"
                size: 12.5
                font.weight: Font.Bold
            }
            ColumnLayout {
                visible: root.tool.videoHistory.length > 0
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: root.tool.videoHistory
                    delegate: VideoHistoryRow {
                        required property var modelData
                        required property int index
                        objectName: "videoHistoryRow" + index
                        Layout.fillWidth: true
                        tool: root.tool
                        video: modelData
                    }
                }
            }
        }
    }
}
