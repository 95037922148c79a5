import QtQuick
import QtQuick.Controls.Basic

// A one-line text field that shows the start of its text while it does not
// have the focus: a long product title reads from its first character ("【…")
// instead of from its end, where a text set from outside leaves the caret.
// With the focus the field scrolls with the caret as every field does; the
// window losing the focus (to another window, a dialog, a menu) leaves the
// caret where the seller left it.
TextField {
    id: field
    // A field without a caption of its own is named by its hint for
    // assistive tools (a screen reader, the end-to-end tests).
    Accessible.name: placeholderText

    function showStart() {
        if (activeFocus)
            return
        cursorPosition = 0
        ensureVisible(0)
    }

    onTextChanged: showStart()
    onActiveFocusChanged: {
        if (!activeFocus && focusReason !== Qt.ActiveWindowFocusReason && focusReason !== Qt.PopupFocusReason)
            showStart()
    }
    Component.onCompleted: showStart()
}
