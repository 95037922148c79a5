import QtQuick
import Mavelo

// The caption over a field of a settings column: 11 semibold in grey.
PageText {
    size: 11
    font.weight: Font.DemiBold
    color: Theme.sub
}
