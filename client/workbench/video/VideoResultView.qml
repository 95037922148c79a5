import QtQuick
import QtQuick.Controls.Basic
import Mavelo

// One video, given by its link: the player's picture with its own play/pause
// and position controls. It never starts playback itself; the player is kept
// while the same link is shown again and replaced by another playable link,
// and it goes (with what it played) when the view is hidden or leaves the
// page. Until a player exists (an empty or unplayable link) it shows
// "加载中…". The caller gives it its size and shape.
Item {
    id: root
    property string urlString
    property real radius: 12

    VideoResultPlayer {
        id: player
        objectName: "videoPlayer"
        anchors.fill: parent
        urlString: root.urlString
        radius: root.radius
    }

    Rectangle {
        objectName: "videoPlaceholder"
        anchors.fill: parent
        visible: !player.hasPlayer
        radius: root.radius
        color: Qt.rgba(0.96, 0.95, 0.93, 1)
        PageText {
            anchors.centerIn: parent
            text: "加载中…"
            size: 11
            color: Theme.sub
        }
    }

    PageText {
        objectName: "videoFailed"
        anchors.centerIn: parent
        visible: player.hasPlayer && player.failed
        text: "视频无法播放"
        size: 12
        color: "white"
    }

    function timeText(ms) {
        const s = Math.max(0, Math.floor(ms / 1000))
        const sec = s % 60
        return Math.floor(s / 60) + ":" + (sec < 10 ? "0" : "") + sec
    }

    // The controls: play/pause, the position slider and the times.
    Rectangle {
        id: bar
        visible: player.hasPlayer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 40
        radius: root.radius
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.55) }
        }
        Button {
            id: playButton
            objectName: "videoPlayButton"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            width: 28
            height: 28
            padding: 0
            Accessible.name: player.playing ? "暂停" : "播放"
            focusPolicy: Qt.TabFocus
            background: Rectangle {
                radius: 14
                color: Qt.rgba(1, 1, 1, playButton.down ? 0.35 : 0.22)
                FocusRing {
                    owner: playButton
                    controlRadius: 14
                    inset: 2
                }
            }
            contentItem: Item {
                TintedIcon {
                    anchors.centerIn: parent
                    anchors.horizontalCenterOffset: player.playing ? 0 : 1
                    width: 13
                    height: 13
                    color: "white"
                    source: player.playing ? "qrc:/icons/pause.fill.svg" : "qrc:/icons/play.fill.svg"
                }
            }
            onClicked: player.togglePlayback()
        }
        Slider {
            id: seekSlider
            objectName: "videoPosition"
            anchors {
                left: playButton.right; leftMargin: 6
                right: timeLabel.left; rightMargin: 6
                verticalCenter: parent.verticalCenter
            }
            from: 0
            to: Math.max(1, player.duration)
            value: player.position
            enabled: player.duration > 0
            live: true
            onMoved: player.seek(value)
            background: Rectangle {
                x: seekSlider.leftPadding
                y: seekSlider.topPadding + seekSlider.availableHeight / 2 - height / 2
                width: seekSlider.availableWidth
                height: 3
                radius: 1.5
                color: Qt.rgba(1, 1, 1, 0.35)
                Rectangle {
                    width: seekSlider.visualPosition * parent.width
                    height: parent.height
                    radius: 1.5
                    color: "white"
                }
            }
            handle: Rectangle {
                x: seekSlider.leftPadding + seekSlider.visualPosition * (seekSlider.availableWidth - width)
                y: seekSlider.topPadding + seekSlider.availableHeight / 2 - height / 2
                width: 11
                height: 11
                radius: 5.5
                color: "white"
                FocusRing {
                    owner: seekSlider
                    controlRadius: 5.5
                    inset: 2
                }
            }
        }
        PageText {
            id: timeLabel
            objectName: "videoTime"
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            text: root.timeText(player.position) + " / " + root.timeText(player.duration)
            size: 10
            color: "white"
            font.family: "monospace"
        }
    }
}
