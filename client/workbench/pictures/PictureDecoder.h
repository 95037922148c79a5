#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>
#include <QString>
#include <QStringView>

#include <optional>

class QImageReader;
class QThreadPool;

// Pictures from bytes, within the bounds the whole workbench keeps, and the
// one test of whether bytes are a usable picture.
//
// Bounds: a picture claiming more than maxSide pixels on a side or maxPixels
// in all is decoded only when its format can decode it scaled down (JPEG);
// otherwise it counts as no picture. Every function here is safe on any
// thread; decoding a large picture takes long enough to be kept off the main
// thread.
class PictureDecoder
{
public:
    static constexpr int maxSide = 8192;
    static constexpr qint64 maxPixels = 40'000'000;
    // The memory Qt's reader may take for one picture, in MiB: enough for
    // any picture within the bounds, at 16 bits a channel with alpha (8 bytes
    // a pixel, as Qt reads a PNG of 16 bits). Qt's own default (128 MiB)
    // would refuse a picture of 34 million pixels, or of 17 million at 16
    // bits, that the bounds allow: it is raised to this as the program starts,
    // wherever the decoder is linked. Nothing larger is read here: every
    // picture is held to the bounds before Qt's reader allocates it.
    static constexpr int readerLimitMiB = int((maxPixels * 8 + (1 << 20) - 1) >> 20);
    // A picture whose drawn size is not known is kept at most this many pixels.
    static constexpr qint64 keptPixels = 2048 * 2048;
    // Whether a picture of `size` is past the bounds (and so, unless it is a
    // JPEG, no picture the workbench can show or use).
    static bool oversized(QSize size)
    {
        return size.width() > maxSide || size.height() > maxSide || qint64(size.width()) * size.height() > maxPixels;
    }

    // The size a picture's header claims, as `reader` reads it: a BMP stored
    // top row first, whose height Qt's reader gives as negative, at its own
    // size; an invalid size when the reader gives none.
    static QSize claimedSize(QImageReader &reader);

    // The bytes of a data URL: the strict Base64 text after its first comma
    // (no line breaks, no spaces); nothing when there is no comma or the text
    // is no Base64.
    static std::optional<QByteArray> dataUrlBytes(QStringView dataUrl);
    // The bytes of strict standard Base64 text, as
    // QByteArray::fromBase64Encoding with AbortOnBase64DecodingErrors gives
    // them, several times faster; nothing when the text is no such Base64.
    static std::optional<QByteArray> base64Bytes(QStringView text);
    // Whether base64Bytes would give bytes for the text, without making them:
    // a look over the text, quick enough for the main thread.
    static bool isBase64(QStringView text);

    // The size a picture of `natural` pixels is kept at when it is drawn
    // fitted into `drawn` device pixels: the size it is drawn at (never above
    // its own). Without a drawn size, scaled down to keptPixels.
    static QSize keptSize(QSize natural, QSize drawn = {});

    // A decoded picture and the size the bytes hold.
    struct Picture
    {
        QImage image; // as kept (see keptSize); null when the bytes are no picture
        QSize natural; // the picture's own size
    };
    // Decodes within the bounds, kept as keptSize gives for `drawn`.
    static Picture decode(const QByteArray &bytes, QSize drawn = {});
    // The threads that decode pictures for the page: a few, so that many large
    // pictures at once never hold many full-size buffers at once. A child of
    // the application object; without one, or once it has begun to go, threads
    // of the same size that stay to the process's end. Callable from any thread.
    static QThreadPool *pool();

    // How the picture is turned upright (a phone photo's EXIF orientation), as
    // the reader that decodes every picture here reads it from the header;
    // none for bytes that say nothing of it.
    static QImageIOHandler::Transformations orientation(const QByteArray &bytes);

    // The size of the picture the bytes hold when they decode as a picture
    // within the bounds (the header is read and the picture decoded, at a
    // small size where the format allows); an invalid size otherwise.
    static QSize check(const QByteArray &bytes);
};
