import QtQuick
import QtQuick.Controls.Basic
import Mavelo

// The before-and-after curtain: `after` fills the card, `before` shows left
// of a divider at pct % of the width, pct being the number property `field`
// of `target` (e.g. target: m.product, field: "sliderPct"). A press or drag anywhere
// on the card moves the divider to the pointer, clamped to 0…100; the arrow
// keys move it too. A card without width ignores drags.
Item {
    id: curtain
    property string before
    property string after
    property QtObject target: null
    property string field
    readonly property real pct: target && field ? Number(target[field]) : 50
    readonly property real dividerX: width * pct / 100

    clip: true

    component Tag: Rectangle {
        property alias text: tagText.text
        width: tagText.implicitWidth + 14
        height: tagText.implicitHeight + 6
        radius: height / 2
        color: Theme.alpha(Theme.ink, 0.55)
        PageText {
            id: tagText
            anchors.centerIn: parent
            size: 9.5
            font.weight: Font.Bold
            color: "white"
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "white"
    }
    ShotImage {
        objectName: "curtainAfter"
        anchors.fill: parent
        radius: 10
        src: curtain.after
    }
    Item {
        objectName: "curtainBefore"
        width: Math.max(0, curtain.dividerX)
        height: curtain.height
        clip: true
        Rectangle {
            width: curtain.width
            height: curtain.height
            radius: 10
            color: "white"
        }
        ShotImage {
            width: curtain.width
            height: curtain.height
            radius: 10
            src: curtain.before
        }
    }
    Rectangle {
        objectName: "curtainDivider"
        x: curtain.dividerX - 1
        width: 2
        height: curtain.height
        color: "white"
    }
    BlurredShape {
        anchors.fill: knob
        anchors.margins: -extent
        color: Qt.rgba(0, 0, 0, 0.33)
        cornerRadius: 14
        blurRadius: 3
    }
    Rectangle {
        id: knob
        objectName: "curtainKnob"
        x: curtain.dividerX - 14
        y: curtain.height / 2 - 14
        width: 28
        height: 28
        radius: 14
        color: "white"
        TintedIcon {
            anchors.centerIn: parent
            width: 12
            height: 12
            source: "qrc:/icons/arrow.left.and.right.svg"
            color: Theme.sub
        }
        FocusRing {
            owner: curtainSlider
            controlRadius: 14
            inset: 2
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: Theme.hair
    }
    Tag {
        x: 6
        y: 6
        text: "原图"
    }
    Tag {
        x: curtain.width - width - 6
        y: 6
        text: "成品"
    }

    // The pointer and keyboard side: an invisible slider over the whole card.
    Slider {
        id: curtainSlider
        objectName: "curtainSlider"
        anchors.fill: parent
        padding: 0
        from: 0
        to: 100
        stepSize: 1
        value: curtain.pct
        enabled: curtain.width > 0
        background: Item {}
        handle: Item {}
        Accessible.name: "原图与成品对比"
        onMoved: {
            if (curtain.width > 0 && isFinite(value) && curtain.target && curtain.field)
                curtain.target[curtain.field] = Math.min(100, Math.max(0, value))
        }
    }
}
