/*
 * Splits a data URL at its comma and either decodes the body into bytes with a file extension, or
 * only checks that the body is Base64. Both entry points cut the body out through one helper, so
 * they refuse the same malformed URLs before the decoder is asked.
 */
#include "workbench/pictures/RawImage.h"

#include "workbench/pictures/PictureDecoder.h"

namespace {

// The Base64 body of a data URL, padded to whole quads; nothing for any other source.
std::optional<QStringView> dataUrlBody(const QString &source)
{
    if (!source.startsWith(QLatin1String("data:")))
        return std::nullopt;
    const qsizetype comma = source.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    // A view into `source`, valid only while that string lives. For "data:image/png;base64,AAAA"
    // the comma is at 21 and the body is the 4 characters from 22 on.
    const QStringView body = QStringView(source).mid(comma + 1);
    // Standard Base64: padded to whole quads, nothing outside the alphabet.
    if (body.size() % 4 != 0)
        return std::nullopt;
    return body;
}

}

std::optional<RawImage> RawImage::fromSource(const QString &source)
{
    const std::optional<QStringView> body = dataUrlBody(source);
    if (!body)
        return std::nullopt;
    std::optional<QByteArray> decoded = PictureDecoder::base64Bytes(*body);
    if (!decoded)
        return std::nullopt;
    // Only the header is searched, since Base64 may spell "png" by chance. A type that is neither
    // PNG nor WebP, such as image/gif, gets "jpg".
    const QStringView header = QStringView(source).left(source.indexOf(QLatin1Char(',')));
    const QString extension = header.contains(QLatin1String("png")) ? QStringLiteral("png")
        : header.contains(QLatin1String("webp"))                    ? QStringLiteral("webp")
                                                                    : QStringLiteral("jpg");
    return RawImage{std::move(*decoded), extension};
}

bool RawImage::isSource(const QString &source)
{
    const std::optional<QStringView> body = dataUrlBody(source);
    return body && PictureDecoder::isBase64(*body);
}
