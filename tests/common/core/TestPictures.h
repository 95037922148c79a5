// Pictures for tests: one-colour images, their encoded bytes and data URLs,
// and a PNG header that claims any size.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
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
