import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mavelo

// The band under the main-image canvas: the shots of the current set, the
// queue of the last generate-all run and the generation history, with the
// set's hint and the progress of a running generation on the tab row. The
// page pads it (18 across, 12 down) and gives it its implicit height.
ColumnLayout {
    id: root
    required property MainImageTool tool
    // The product's results, the active shot and the image runs.
    required property WorkbenchProduct product
    required property ImageRuns runs

    spacing: 8

    // Status words and dot colours of the queue; unknown statuses show as they are.
    function queueStatusText(status) {
        switch (status) {
        case "pending": return "待生成"
        case "running": return "生成中"
        case "done": return "完成"
        case "failed": return "失败"
        case "stopped": return "已停止"
        }
        return status
    }
    function queueColor(status) {
        if (status === "done")
            return Theme.success
        if (status === "failed" || status === "running")
            return Theme.brand
        return Theme.hair
    }

    component FilmTabButton: Button {
        id: tab
        property string key
        readonly property bool selected: root.tool.filmTab === key
        padding: 0
        focusPolicy: Qt.TabFocus
        background: FocusRing {
            owner: tab
            controlRadius: 4
        }
        contentItem: PageText {
            text: tab.text
            size: 12
            font.weight: tab.selected ? Font.Bold : Font.Medium
            color: tab.selected ? Theme.ink : Theme.sub
        }
        onClicked: root.tool.filmTab = key
    }

    component HintText: PageText {
        Layout.fillWidth: true
        Layout.preferredHeight: 62
        verticalAlignment: Text.AlignVCenter
        size: 11
        color: Theme.sub
    }

    // Tab row
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        FilmTabButton { objectName: "filmTabStrip"; text: "成品套图"; key: "strip" }
        FilmTabButton { objectName: "filmTabQueue"; text: "生成队列"; key: "queue" }
        FilmTabButton { objectName: "filmTabHistory"; text: "历史记录"; key: "history" }
        Item { Layout.fillWidth: true }
        PageText {
            objectName: "filmHint"
            visible: root.tool.filmTab === "strip"
            text: root.tool.filmstripHint
            size: 10.5
            color: Theme.sub
        }
        PageText {
            objectName: "filmProgress"
            visible: root.runs.generating
            text: "生成中 " + Math.trunc(root.runs.genProgress) + "%"
            size: 10.5
            color: Theme.brand
        }
    }

    // Body of the selected tab
    Item {
        Layout.fillWidth: true
        implicitHeight: root.tool.filmTab === "queue" ? queueBody.implicitHeight
                      : root.tool.filmTab === "history" ? historyBody.implicitHeight
                      : stripBody.implicitHeight

        // Shot strip
        Flickable {
            id: stripBody
            objectName: "stripContent"
            FocusInView { flickable: stripBody }
            anchors.fill: parent
            visible: root.tool.filmTab !== "queue" && root.tool.filmTab !== "history"
            // Room above the tiles for the badges that stand out of them.
            implicitHeight: stripRow.implicitHeight + 5
            contentWidth: stripRow.implicitWidth + 5
            contentHeight: stripRow.implicitHeight + 5
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: stripRow
                y: 5
                spacing: 10
                Repeater {
                    model: root.tool.shots
                    delegate: Button {
                        id: tile
                        required property int index
                        required property var modelData
                        readonly property bool selected: root.product.activeShot === index
                        // The product's views of its main images (WorkbenchProduct::generatedSource
                        // and isNewShot in C++), which bindings follow.
                        readonly property string image: {
                            const g = root.product.generated[String(index)]
                            return g ? g.src : ""
                        }
                        readonly property bool isNew: root.product.newShots.indexOf(index) >= 0
                        objectName: "filmTile" + index
                        padding: 0
                        focusPolicy: Qt.TabFocus
                        background: null
                        Accessible.name: modelData.label
                        contentItem: Column {
                            spacing: 4
                            Item {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 62
                                height: 62
                                Rectangle {
                                    anchors.fill: parent
                                    radius: 8
                                    color: Theme.field
                                    FocusRing {
                                        owner: tile
                                        controlRadius: 8
                                    }
                                }
                                ShotImage {
                                    anchors.fill: parent
                                    visible: tile.image !== ""
                                    src: tile.image
                                    radius: 8
                                }
                                Rectangle {
                                    anchors.fill: parent
                                    radius: 8
                                    color: "transparent"
                                    border.width: tile.selected ? 2 : 1
                                    border.color: tile.selected ? Theme.brand : Theme.hair
                                }
                                Rectangle {
                                    objectName: "newBadge"
                                    visible: tile.isNew
                                    width: Math.max(newText.implicitWidth, newText.implicitHeight) + 6
                                    height: width
                                    radius: width / 2
                                    x: parent.width - width + 4
                                    y: -4
                                    color: Theme.success
                                    PageText {
                                        id: newText
                                        anchors.centerIn: parent
                                        text: "新"
                                        size: 8
                                        font.weight: Font.Bold
                                        color: "white"
                                    }
                                }
                            }
                            PageText {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: tile.modelData.label
                                size: 9.5
                                font.weight: Font.Bold
                                color: tile.selected ? Theme.brand : Theme.ink
                            }
                            PageText {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: tile.modelData.sub
                                size: 8.5
                                color: Theme.sub
                            }
                        }
                        onClicked: root.tool.selectShot(index)
                    }
                }
            }
        }

        // Queue of the last generate-all run
        Item {
            id: queueBody
            anchors.fill: parent
            visible: root.tool.filmTab === "queue"
            implicitHeight: 62
            HintText {
                objectName: "queueHint"
                anchors.fill: parent
                visible: root.tool.genQueue.length === 0
                text: "点「一键生成整套」后，这里逐张显示生成状态"
            }
            Flickable {
                anchors.fill: parent
                visible: root.tool.genQueue.length > 0
                contentWidth: queueRow.implicitWidth
                contentHeight: 62
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: queueRow
                    spacing: 8
                    Repeater {
                        model: root.tool.genQueue
                        delegate: Rectangle {
                            required property int index
                            required property var modelData
                            objectName: "queueCell" + index
                            width: 64
                            height: 62
                            radius: 8
                            color: Theme.field
                            Column {
                                anchors.centerIn: parent
                                spacing: 3
                                Rectangle {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    width: 10
                                    height: 10
                                    radius: 5
                                    color: root.queueColor(modelData.status)
                                }
                                PageText {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: modelData.label
                                    size: 9.5
                                    font.weight: Font.Bold
                                }
                                PageText {
                                    objectName: "queueStatus"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: root.queueStatusText(modelData.status)
                                    size: 8.5
                                    color: Theme.sub
                                }
                            }
                        }
                    }
                }
            }
        }

        // Generation history, newest first
        Item {
            id: historyBody
            anchors.fill: parent
            visible: root.tool.filmTab === "history"
            implicitHeight: root.tool.genHistory.length === 0 ? 62 : historyRow.implicitHeight
            HintText {
                objectName: "historyHint"
                anchors.fill: parent
                visible: root.tool.genHistory.length === 0
                text: "每次生成的结果都会存到这里（单张与整套）"
            }
            Flickable {
                anchors.fill: parent
                visible: root.tool.genHistory.length > 0
                contentWidth: historyRow.implicitWidth
                contentHeight: historyRow.implicitHeight
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: historyRow
                    spacing: 12
                    Repeater {
                        model: root.tool.genHistory
                        delegate: Column {
                            id: batch
                            required property int index
                            required property var modelData
                            objectName: "historyBatch" + index
                            spacing: 3
                            Row {
                                spacing: 3
                                Repeater {
                                    model: batch.modelData.images.slice(0, 5)
                                    delegate: Rectangle {
                                        required property string modelData
                                        objectName: "historyThumb"
                                        width: 34
                                        height: 34
                                        radius: 5
                                        color: "white"
                                        ShotImage {
                                            anchors.fill: parent
                                            src: parent.modelData
                                            radius: 5
                                        }
                                    }
                                }
                            }
                            PageText {
                                objectName: "historyCaption"
                                text: batch.modelData.time + " · " + batch.modelData.images.length + " 张"
                                size: 9
                                color: Theme.sub
                            }
                        }
                    }
                }
            }
        }
    }
}
