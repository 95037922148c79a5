#pragma once

#include <QImage>
#include <QString>

// The QR code of a payment link, made on this machine only: the link is never
// handed to anything else to draw it.
namespace QRCode {

// The link's UTF-8 bytes as a QR code (error correction level M, the smallest
// version that holds them), black square modules on white with a quiet zone
// of four modules on every side. Each module is `scale` pixels wide and high
// (a fractional scale spreads the rounding over the modules, no smoothing), so
// the image is (modules + 8) × scale pixels square. A null image when the text
// is empty, too long for a QR code, or the scale is not a positive size.
QImage image(const QString &from, double scale = 12);

// Modules of quiet zone on each side.
constexpr int quietZone = 4;

}
