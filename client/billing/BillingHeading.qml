import QtQuick
import Mavelo

// The heading of a section of the billing page: 15 heavy in ink.
PageText {
    size: 15
    font.weight: Font.ExtraBold
}
