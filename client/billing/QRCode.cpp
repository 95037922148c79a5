/*
 * Encodes text with libqrencode and paints the module grid into a grayscale image, rounding module
 * edges instead of module sizes so that neighbours meet without gaps or overlaps.
 */
#include "billing/QRCode.h"

#include <QPainter>

#include <qrencode.h>

#include <cmath>
#include <memory>

namespace QRCode {

QImage image(const QString &from, double scale)
{
    if (from.isEmpty() || !std::isfinite(scale) || scale <= 0)
        return {};
    const QByteArray bytes = from.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0)
        return {};

    // A code 21 modules wide gives 21 + 2 × 4 = 29, which at scale 12 is 348 pixels a side.
    const int modules = code->width + 2 * quietZone;
    // Module i covers the pixels from edge(i) to edge(i + 1).
    const auto edge = [scale](int i) { return int(std::lround(double(i) * scale)); };
    const int side = edge(modules);
    // A tiny scale passes the first check yet can round to no pixels: 29 modules at 0.01 give 0.
    if (side <= 0 || side > 32768)
        return {};
    QImage picture(side, side, QImage::Format_Grayscale8);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int y = 0; y < code->width; ++y) {
        const int top = edge(y + quietZone);
        // At scale 2.5 edges 4, 5 and 6 fall at 10, 13 and 15, so the first two rows are 3 and 2
        // pixels high.
        const int height = edge(y + quietZone + 1) - top;
        for (int x = 0; x < code->width; ++x) {
            // Bit 0 of each byte: a dark module.
            if (code->data[y * code->width + x] & 1) {
                const int left = edge(x + quietZone);
                painter.fillRect(left, top, edge(x + quietZone + 1) - left, height, Qt::black);
            }
        }
    }
    painter.end();
    return picture;
}

}
