import QtQuick
import Mavelo

// The main-image tool's right column as the page lays it out: the page's own
// sections (the shop's visual group, the ways a product comes in) on top of
// the tool's.
MainRight {
    id: root
    required property WorkbenchModel m

    tool: m.mainImages
    product: m.product
    copy: m.copy
    runs: m.runs
    tikTok: m.isTikTok

    VisualGroupCard { m: root.m }
    MaterialGroup { tool: root.m.mainImages; m: root.m }
}
