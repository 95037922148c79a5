import QtQuick
import Mavelo

// The canvas area of an image tool: canvasBg behind a card sized from the
// area (side = max(120, min(W − 40, H − 40)); the card is side high and
// side × ratio wide, centred), and the progress pill while runs.generating.
// Put the card's content inside; it fills the card.
Item {
    id: area
    property ImageRuns runs
    // Width over height of the card: 1 for "1:1", 0.75 for "3:4".
    property real ratio: 1
    readonly property real side: Math.max(120, Math.min(width - 40, height - 40))
    readonly property real cardWidth: side * ratio
    readonly property real cardHeight: side
    default property alias content: card.data

    Rectangle {
        anchors.fill: parent
        color: Theme.canvasBg
    }
    Item {
        id: card
        objectName: area.objectName ? area.objectName + ":card" : ""
        x: (area.width - width) / 2
        y: (area.height - height) / 2
        width: area.cardWidth
        height: area.cardHeight
    }
    ProgressPill {
        anchors.fill: parent
        runs: area.runs
    }
}
