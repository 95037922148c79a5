#pragma once

#include <QByteArray>

// Which of Qt Quick's renderers draws the pages.
//
// Qt Quick's default renderer draws through OpenGL and redraws a page's whole
// scene for every change, however small. Where OpenGL itself draws on the
// processor (Mesa's llvmpipe on a machine or virtual machine without a
// graphics card, a remote desktop) that is tens of milliseconds of CPU for a
// caret's blink or a spinner's step: several cores while the seller waits
// for a picture. Qt Quick's software renderer draws only the parts that
// changed, with the processor, which is what that machine does anyway.
namespace QuickRenderer {

// Whether an OpenGL renderer's name (GL_RENDERER) is one that draws on the
// processor.
bool drawsOnTheProcessor(const QByteArray &glRenderer);

// Chooses the software renderer when the display's OpenGL draws on the
// processor; leaves Qt's choice alone otherwise, and when QT_QUICK_BACKEND or
// QSG_RHI_BACKEND names a renderer. Call once the application object
// exists, before the first page. Returns whether it chose the software one.
bool choose();

} // namespace QuickRenderer
