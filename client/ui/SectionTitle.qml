import QtQuick
import Mavelo

// The heading of a settings section: 13 heavy in ink.
PageText {
    size: 13
    font.weight: Font.ExtraBold
    color: Theme.ink
}
