#pragma once

#include <QImage>

// Blurs an image in place with three box-blur passes each way, which comes
// close to a Gaussian blur of standard deviation `sigma` (in pixels). The
// image is converted to premultiplied ARGB32 first; edges are clamped.
void softBlur(QImage &image, qreal sigma);
