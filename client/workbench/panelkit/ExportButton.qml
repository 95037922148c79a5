import QtQuick
import Mavelo

// An export button: the download symbol and its text, 12.5 semibold in sub on
// field, 38 high (r10); at half opacity while there is nothing to export.
FlatButton {
    implicitHeight: 38
    radius: 10
    fill: Theme.field
    size: 12.5
    weight: Font.DemiBold
    textColor: Theme.sub
    symbol: "qrc:/icons/square.and.arrow.down.svg"
    symbolSize: 13
    disabledOpacity: 0.5
}
