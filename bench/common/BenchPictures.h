// Pictures for the benchmarks: noise, so that PNG cannot shrink them and
// their size is what was asked for.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QRandomGenerator>

// A PNG of side × side pixels of random colour; `quality` as QImage::save
// takes it (100: stored with the least compression, -1: the default).
inline QByteArray noisyPng(int side, quint32 seed, int quality = 100)
{
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = 0xff000000u | (random.generate() & 0x00ffffffu);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", quality);
    return png;
}
