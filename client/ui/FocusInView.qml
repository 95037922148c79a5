import QtQuick

// Keeps a control that the keyboard moves the focus to in view inside a
// scrolling area, as a desktop scrolls to the control it focuses: one reached
// by Tab or Backtab outside what the area shows is scrolled to, with a little
// room around it for its focus ring. Declare it beside the area.
Connections {
    // The scrolling area (a Flickable, ListView, or a ScrollView's contentItem).
    required property Item flickable
    property real room: 8

    target: flickable.Window.window

    function onActiveFocusItemChanged() {
        const item = target ? target.activeFocusItem : null
        if (!item || !flickable.visible)
            return
        if (item.focusReason !== Qt.TabFocusReason && item.focusReason !== Qt.BacktabFocusReason)
            return
        let inside = item.parent
        while (inside && inside !== flickable.contentItem)
            inside = inside.parent
        if (!inside)
            return
        // (The handler runs in the declaring page's context: this object's
        // members are reached unqualified.)
        const r = item.mapToItem(flickable.contentItem, 0, 0, item.width, item.height)
        flickable.contentY = scrolled(flickable.contentY, flickable.height, flickable.originY,
                                      flickable.contentHeight, r.y, r.height)
        flickable.contentX = scrolled(flickable.contentX, flickable.width, flickable.originX,
                                      flickable.contentWidth, r.x, r.width)
    }

    // The new scroll position along one axis: the least move that shows
    // [start, start + size) with `room` around it, within the content.
    function scrolled(position, viewSize, origin, contentSize, start, size) {
        if (contentSize <= viewSize)
            return position
        const lowest = origin
        const highest = origin + contentSize - viewSize
        let next = position
        if (start - room < position)
            next = start - room
        else if (start + size + room > position + viewSize)
            next = start + size + room - viewSize
        return Math.max(lowest, Math.min(highest, next))
    }
}
