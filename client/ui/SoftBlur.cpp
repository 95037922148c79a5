#include "ui/SoftBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One box-blur pass of the given radius along every row (or column).
void boxPass(QImage &image, int radius, bool horizontal)
{
    const int outer = horizontal ? image.height() : image.width();
    const int inner = horizontal ? image.width() : image.height();
    const int window = 2 * radius + 1;
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    auto *bits = reinterpret_cast<QRgb *>(image.bits());
    std::vector<QRgb> line(static_cast<size_t>(inner));
    // Every sum lies in 0 … 255 · window: look the means up instead of
    // dividing four times for every pixel.
    std::vector<uchar> mean(size_t(255 * window + 1));
    for (size_t sum = 0; sum < mean.size(); ++sum)
        mean[sum] = uchar(sum / size_t(window));
    for (int o = 0; o < outer; ++o) {
        QRgb *first = horizontal ? bits + o * stride : bits + o;
        const qsizetype step = horizontal ? 1 : stride;
        for (int i = 0; i < inner; ++i)
            line[size_t(i)] = first[i * step];
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            const QRgb c = line[size_t(std::clamp(i, 0, inner - 1))];
            sum[0] += sign * qAlpha(c);
            sum[1] += sign * qRed(c);
            sum[2] += sign * qGreen(c);
            sum[3] += sign * qBlue(c);
        };
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        for (int i = 0; i < inner; ++i) {
            first[i * step] =
                qRgba(mean[size_t(sum[1])], mean[size_t(sum[2])], mean[size_t(sum[3])], mean[size_t(sum[0])]);
            add(i + radius + 1, 1);
            add(i - radius, -1);
        }
    }
}

}

void softBlur(QImage &image, qreal sigma)
{
    if (image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three passes of a box of width w have the variance 3 (w² - 1) / 12.
    const int radius = int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0));
    if (radius < 1)
        return;
    for (int round = 0; round < 3; ++round) {
        boxPass(image, radius, true);
        boxPass(image, radius, false);
    }
}
