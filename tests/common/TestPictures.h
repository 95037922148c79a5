// Pictures for tests: one-colour images, their encoded bytes and data URLs.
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

// `bytes` as a data URL of the media type `type`.
inline QString dataUrl(const QByteArray &bytes, const char *type = "image/png")
{
    return QStringLiteral("data:%1;base64,").arg(QLatin1String(type)) + QString::fromLatin1(bytes.toBase64());
}

}
