import QtQuick
import Mavelo

// The 60 × 60 stack of up to three product photos, the reference photo on top
// (upright), the next two turned and shifted behind it, with a count badge;
// a placeholder square with the photo symbol when there are none.
Item {
    id: stack
    property var photos: []
    property int refIndex: 0
    readonly property var order: stackThumbOrder(photos.length, refIndex)

    // The photo indices to draw, reference first, then the lowest others; at
    // most three. A reference past the end is the last photo, a negative one the first.
    function stackThumbOrder(count, reference) {
        if (count <= 0)
            return []
        const result = [Math.max(0, Math.min(reference, count - 1))]
        for (let i = 0; i < count && result.length < 3; ++i) {
            if (result.indexOf(i) < 0)
                result.push(i)
        }
        return result
    }

    implicitWidth: 60
    implicitHeight: 60

    // Rotation and offset of stack positions 0, 1, 2.
    readonly property var rotations: [0, -22, 20]
    readonly property var offsets: [Qt.point(0, 0), Qt.point(-7, 5), Qt.point(7, 5)]

    Rectangle {
        objectName: "stackPlaceholder"
        visible: stack.order.length === 0
        anchors.centerIn: parent
        width: 42
        height: 42
        radius: 9
        color: Theme.field
        border.width: 1
        border.color: Theme.hair
        TintedIcon {
            anchors.centerIn: parent
            width: 15
            height: 15
            source: "qrc:/icons/photo.svg"
            color: Theme.sub
        }
    }

    // Drawn from the last position to position 0, so the reference lies on top.
    Repeater {
        model: stack.order.length
        Item {
            required property int index
            readonly property int position: stack.order.length - 1 - index
            readonly property int photo: stack.order[position]
            x: (stack.width - width) / 2 + stack.offsets[position].x
            y: (stack.height - height) / 2 + stack.offsets[position].y
            width: 32
            height: 32
            rotation: stack.rotations[position]
            antialiasing: true
            BlurredShape {
                anchors.fill: parent
                anchors.margins: -extent
                color: Qt.rgba(0, 0, 0, 0.22)
                cornerRadius: 6
                blurRadius: 3
                offsetY: 1.5
            }
            Rectangle {
                anchors.fill: parent
                radius: 6
                color: "white"
            }
            ShotImage {
                anchors.fill: parent
                radius: 6
                src: stack.photos[parent.photo] ?? ""
            }
            Rectangle {
                anchors.fill: parent
                anchors.margins: -1
                radius: 7
                color: "transparent"
                border.width: 2
                border.color: "white"
                antialiasing: true
            }
        }
    }

    Rectangle {
        objectName: "stackBadge"
        readonly property string count: String(stack.photos.length)
        visible: stack.order.length > 0
        width: Math.max(16, badgeText.implicitWidth + 6) + 3
        height: 16 + 3
        radius: height / 2
        x: stack.width - width + 2
        y: stack.height - height + 2
        color: Theme.ink
        RoundedOutline {
            anchors.fill: parent
            color: "white"
            radius: parent.radius
            lineWidth: 1.5
        }
        PageText {
            id: badgeText
            anchors.centerIn: parent
            text: parent.count
            size: 9
            font.weight: Font.ExtraBold
            color: "white"
        }
    }
}
