import QtQuick
import QtQuick.Layouts
import Mavelo

// One entry of the video history: its name, where it came from and when, and
// the buttons that open or copy its link.
Rectangle {
    id: row
    required property VideoTool tool
    required property var video

    implicitHeight: content.implicitHeight + 16
    radius: 10
    color: Theme.alpha(Theme.field, 0.5)
    border.width: 1
    border.color: Theme.hair

    RowLayout {
        id: content
        x: 8
        y: 8
        width: parent.width - 16
        spacing: 10
        Rectangle {
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            radius: 7
            color: Theme.alpha(Theme.brand, 0.1)
            TintedIcon {
                anchors.centerIn: parent
                width: 15
                height: 15
                source: "qrc:/icons/film.svg"
                color: Theme.brand
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            PageText {
                objectName: "videoRowName"
                Layout.fillWidth: true
                text: row.video.name
                size: 12
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            RowLayout {
                spacing: 4
                Rectangle {
                    objectName: "videoRowSourceBadge"
                    visible: row.video.isSource
                    implicitWidth: badgeText.implicitWidth + 8
                    implicitHeight: badgeText.implicitHeight + 2
                    radius: height / 2
                    color: Theme.success
                    PageText {
                        id: badgeText
                        anchors.centerIn: parent
                        text: "自带"
                        size: 8
                        font.weight: Font.Bold
                        color: "white"
                    }
                }
                PageText {
                    objectName: "videoRowDetail"
                    text: (row.video.isSource ? "商品自带视频" : row.video.aspect) + " · " + row.video.timeLabel
                    size: 10
                    color: Theme.sub
                }
            }
        }
        FlatButton {
            objectName: "videoRowOpen"
            implicitHeight: 28
            radius: 7
            stroke: Theme.brand
            size: 11
            textColor: Theme.brand
            text: "打开"
            onClicked: row.tool.openVideoUrl(row.video.url)
        }
        FlatButton {
            objectName: "videoRowCopy"
            implicitWidth: 28
            implicitHeight: 28
            leftPadding: 0
            rightPadding: 0
            spacing: 0
            radius: 7
            fill: Theme.field
            textColor: Theme.sub
            symbol: "qrc:/icons/doc.on.doc.svg"
            symbolSize: 13
            Accessible.name: "复制链接"
            onClicked: row.tool.copyVideoUrl(row.video.url)
        }
    }
}
