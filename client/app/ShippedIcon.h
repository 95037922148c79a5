#pragma once

#include <QIcon>
#include <QList>
#include <QString>

// An icon shipped as one PNG file per size. The files are read only when a
// pixmap of the icon is first asked for (all of them then): a platform that
// never draws the window's icon (offscreen) reads none, and one that does
// (X11 hands every size to the window manager) reads them as before.
namespace ShippedIcon {

// `pathPattern` names each size's file with "%1" for the size in pixels
// (":/icons/hicolor/%1x%1/apps/app.png"); `sizes` are those shipped.
QIcon fromPngFiles(const QString &pathPattern, const QList<int> &sizes);

}
