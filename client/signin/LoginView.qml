import QtQuick
import Mavelo

// The sign-in page: the showcase panel on the left, the sign-in card on the
// right. Every label, row and enabled state comes from the page's own model,
// which announces signedIn() once a sign-in or registration has stored the
// session.
Item {
    id: root
    objectName: "loginView"

    // The seller's session, handed by the shell; a sign-in fills it.
    required property SignedInSession session
    readonly property LoginModel m: LoginModel { session: root.session }

    implicitWidth: 960
    implicitHeight: 680

    // The first frame shows the sign-in card on the showcase's gradient: the
    // showcase's texts and pictures, and the remembered sign-in from the
    // keyring, follow once it has been drawn, so that frame waits for neither.
    Connections {
        target: root.Window.window
        enabled: !root.m.pageDrawn
        function onAfterRendering() { root.m.firstFrameDrawn() }
    }

    DiagonalGradient {
        width: 540
        height: root.height
        colors: [Qt.rgba(1.0, 0.569, 0.282, 1), Theme.brand, Qt.rgba(0.855, 0.196, 0.125, 1)]
    }
    Loader {
        id: showcase
        width: 540
        height: root.height
        active: root.m.pageDrawn
        source: "LoginShowcase.qml"
    }

    // ---- Right-hand area with the sign-in card --------------------------
    Item {
        id: rightArea
        // Below 900 wide (the window may be as narrow as 820) the card area
        // keeps its 360 and covers the showcase's right edge, so the card's
        // controls are never cut off.
        x: Math.max(0, Math.min(showcase.width, root.width - 360))
        width: Math.max(360, root.width - x)
        height: root.height

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.canvasTop }
                GradientStop { position: 1; color: "white" }
            }
        }

        BlurredShape {
            anchors.fill: card
            anchors.margins: -extent
            color: Qt.rgba(0, 0, 0, 0.06)
            cornerRadius: 18
            blurRadius: 24
            offsetY: 12
        }

        LoginCard {
            id: card
            anchors.centerIn: parent
            model: root.m
        }
    }
}
