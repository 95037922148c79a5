#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QDateTime;
class QQuickWindow;
class QSettings;

// Which of Qt Quick's renderers draws the pages.
//
// Qt Quick's default renderer draws through OpenGL and redraws a page's whole
// scene for every change, however small. Where OpenGL itself draws on the
// processor (Mesa's llvmpipe on a machine or virtual machine without a
// graphics card, a remote desktop) that is tens of milliseconds of CPU for a
// caret's blink or a spinner's step: several cores while the seller waits
// for a picture. Qt Quick's software renderer draws only the parts that
// changed, with the processor, which is what that machine does anyway.
//
// The choice is made before the first page from what is known without
// drawing anything: making an OpenGL context only to read its renderer's name
// loads the whole driver, some 100 ms of the launch where Mesa's llvmpipe is
// the driver, and a second context where a graphics card draws. What OpenGL
// turned out to be is read after the first frame from the context Qt Quick
// made for the page anyway, and kept for the next launch on that display.
namespace QuickRenderer {

// Whether an OpenGL renderer's name (GL_RENDERER) is one that draws on the
// processor.
bool drawsOnTheProcessor(const QByteArray &glRenderer);

// What the choice is made from.
struct Facts
{
    // QGuiApplication::platformName().
    QString platform;
    // QT_QUICK_BACKEND or QSG_RHI_BACKEND names a renderer.
    bool rendererNamed = false;
    // Mesa is told to draw on the processor (LIBGL_ALWAYS_SOFTWARE).
    bool softwareOpenGlAsked = false;
    // On X11: whether the server offers OpenGL a way to a graphics card
    // (DRI3, DRI2 or NVIDIA's GLX). Without one, Mesa draws on the
    // processor. Unknown elsewhere.
    std::optional<bool> x11GraphicsCard;
    // GL_RENDERER the last launch on this display found; empty if none did.
    QByteArray rememberedRenderer;
};

enum class Choice {
    // Qt's choice stands (a renderer named in the environment).
    Named,
    // Qt Quick's software renderer.
    Software,
    // Qt Quick's default, OpenGL.
    OpenGl,
};

// The renderer for these facts.
Choice decide(const Facts &facts);

// What identifies the display the client draws on, so that a finding is used
// on that display only: the platform and, on X11, the server's vendor,
// release and the extensions that tell whether a graphics card draws.
QString displayIdentity();

// The facts of the display the client runs on, read without drawing (on X11
// one round trip to the server). Needs the application object.
Facts factsOfThisDisplay();

// The GL_RENDERER kept in `settings` for the display `identity`, where it was
// found less than a week before `now`; empty otherwise, so that a finding is
// made anew (a driver installed or updated since draws with OpenGL again).
QByteArray rememberedRenderer(const QSettings &settings, const QString &identity, const QDateTime &now);

// Chooses the software renderer where decide() says so. Call once the
// application object exists, before the first page. Returns the choice.
Choice choose();

// After `window`'s first frame, where OpenGL drew it, keeps that OpenGL's
// renderer name for the next launch on this display (in the settings).
void rememberAfterFirstFrame(QQuickWindow *window);

} // namespace QuickRenderer
