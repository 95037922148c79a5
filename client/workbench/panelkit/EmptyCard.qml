import QtQuick
import Mavelo

// The empty-state card of a canvas: white with a diagonal hatch, a dashed
// hairline outline (r10), a faint brand badge with the photo symbol and the
// two hint lines. Give it its size.
Item {
    id: card

    HatchedBacking {
        anchors.fill: parent
        radius: 10
        spacing: 15
        lineColor: Theme.alpha(Theme.hair, 0.7)
        outlineColor: Theme.hair
    }
    Column {
        anchors.centerIn: parent
        width: Math.max(0, card.width - 48)
        spacing: 10
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 52
            height: 52
            radius: 26
            color: Theme.alpha(Theme.brand, 0.08)
            TintedIcon {
                anchors.centerIn: parent
                width: 22
                height: 22
                source: "qrc:/icons/photo.on.rectangle.angled.svg"
                color: Theme.alpha(Theme.brand, 0.55)
            }
        }
        Column {
            width: parent.width
            spacing: 3
            PageText {
                width: parent.width
                text: "点右侧「采集链接」或「上传素材」"
                size: 12.5
                font.weight: Font.DemiBold
                color: Theme.alpha(Theme.ink, 0.72)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            PageText {
                width: parent.width
                text: "选参考图后即可原生生成"
                size: 11.5
                color: Theme.sub
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }
}
