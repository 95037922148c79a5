// The picture an image source holds, for tests and benchmarks that look at
// what the workbench made or sent.
#pragma once

#include "workbench/pictures/RawImage.h"

#include <QImage>
#include <QString>

// The picture of a data-URL image source (its bytes as RawImage reads them);
// a null image when there is none.
inline QImage sourcePicture(const QString &source)
{
    const std::optional<RawImage> raw = RawImage::fromSource(source);
    return raw ? QImage::fromData(raw->bytes) : QImage();
}
