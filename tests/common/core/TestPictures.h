// Pictures for tests: one-colour images, photo-like JPEGs whole or cut short,
// their encoded bytes and data URLs, and headers that claim any size.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QString>

namespace TestPictures {

// A picture of one colour.
inline QImage filled(int width, int height, QColor colour = Qt::red)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// `image` encoded as `format` ("PNG", "JPEG", …); empty when it cannot be.
inline QByteArray encoded(const QImage &image, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format) ? bytes : QByteArray();
}

// The PNG bytes of a picture of one colour.
inline QByteArray pngBytes(int width, int height, QColor colour = Qt::red)
{
    return encoded(filled(width, height, colour));
}

// A PNG that claims a size in its header and holds nothing else.
inline QByteArray pngClaiming(quint32 width, quint32 height)
{
    const auto crc = [](const QByteArray &data) {
        quint32 c = 0xffffffffu;
        for (const char byte : data) {
            c ^= quint8(byte);
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? (c >> 1) ^ 0xedb88320u : c >> 1;
        }
        return ~c;
    };
    const auto be = [](quint32 v) {
        const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    const QByteArray header = QByteArray("IHDR") + be(width) + be(height) + QByteArray("\x08\x02\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + be(13) + header + be(crc(header)) + be(0) + QByteArray("IEND")
        + be(crc("IEND"));
}

// A photo-like picture: every pixel differs from its neighbours, as in a
// photo, so that its JPEG data is spread over all of the file.
inline QImage photoLike(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb((x * 7 + y) & 255, (y * 5) & 255, ((x ^ y) * 3) & 255));
    return picture;
}

// `image` as JPEG bytes, baseline or progressive; empty when it cannot be.
inline QByteArray jpegBytes(const QImage &image, bool progressive = false)
{
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(image) ? jpeg : QByteArray();
}

// The first `keptPercent` of `bytes`, as a copy broken off there.
inline QByteArray cutAt(const QByteArray &bytes, int keptPercent)
{
    return bytes.left(bytes.size() * keptPercent / 100);
}

// A JPEG of a few hundred bytes whose header claims a picture of the given
// size: behind it are only the data of an 8 × 8 one.
inline QByteArray jpegClaiming(quint16 width, quint16 height)
{
    QByteArray jpeg = encoded(filled(8, 8), "JPEG");
    for (qsizetype at = 2; at + 9 < jpeg.size();) {
        const uchar marker = uchar(jpeg.at(at + 1));
        if (marker == 0xc0 || marker == 0xc2) { // start of frame: length, precision, height, width
            jpeg[at + 5] = char(height >> 8);
            jpeg[at + 6] = char(height & 0xff);
            jpeg[at + 7] = char(width >> 8);
            jpeg[at + 8] = char(width & 0xff);
            return jpeg;
        }
        at += 2 + (uchar(jpeg.at(at + 2)) << 8 | uchar(jpeg.at(at + 3)));
    }
    return {};
}

// JPEG bytes with an EXIF orientation (1 to 8) in an APP1 segment right
// after the start marker, as a phone writes a photo it stores on its side.
inline QByteArray withOrientation(const QByteArray &jpeg, quint16 orientation)
{
    const auto be16 = [](quint16 v) {
        const char bytes[2] = {char(v >> 8), char(v & 0xff)};
        return QByteArray(bytes, 2);
    };
    // A big-endian TIFF header and one directory holding one entry: tag 0x0112
    // (orientation), type 3 (SHORT), count 1, the value in the first two bytes.
    const QByteArray tiff = QByteArray("MM\0*\0\0\0\x08", 8) + be16(1) + be16(0x0112) + be16(3)
        + QByteArray("\0\0\0\x01", 4) + be16(orientation) + be16(0) + QByteArray(4, '\0');
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    return jpeg.left(2) + QByteArray("\xff\xe1", 2) + be16(quint16(exif.size() + 2)) + exif + jpeg.mid(2);
}

// `bytes` as a data URL of the media type `type`.
inline QString dataUrl(const QByteArray &bytes, const char *type = "image/png")
{
    return QStringLiteral("data:%1;base64,").arg(QLatin1String(type)) + QString::fromLatin1(bytes.toBase64());
}

// A picture of one colour as a data URL of the given format ("PNG", "JPEG").
inline QString pictureUrl(int width, int height, QColor colour, const char *format = "PNG")
{
    const bool png = qstricmp(format, "PNG") == 0;
    return dataUrl(encoded(filled(width, height, colour), format), png ? "image/png" : "image/jpeg");
}

}
