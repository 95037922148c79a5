/*
 * Turns picture bytes into a QImage no larger than its use needs, or only checks that they decode.
 * Both ways open the bytes alike, test the size the file claims, if it claims one, before
 * decoding, and then look at what came out. A JPEG shrinks while it decodes; other formats are
 * decoded whole and scaled down afterwards. Sizes come in two frames, as stored in the file and as
 * seen once turned, and must not be mixed.
 */
#include "workbench/model/PictureDecoder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace {

bool oversized(QSize size)
{
    // Both sides can pass while their product is too large; it is taken in 64 bits so that it
    // cannot overflow an int.
    return size.width() > PictureDecoder::maxSide || size.height() > PictureDecoder::maxSide
           || qint64(size.width()) * size.height() > PictureDecoder::maxPixels;
}

// The size the picture will have once auto-transformed (a quarter turn swaps its sides).
QSize transformedSize(const QImageReader &reader, QSize size)
{
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90) ? size.transposed() : size;
}

// A picture's bytes opened for reading. The reader reads from the buffer, which
// is declared first so that it outlives the reader.
struct OpenedPicture
{
    explicit OpenedPicture(const QByteArray &bytes)
    {
        buffer.setData(bytes);
        if (!buffer.open(QIODevice::ReadOnly))
            return;
        reader.setDevice(&buffer);
        // read() then returns the turned picture, while size() still gives the stored sides;
        // transformedSize() bridges the two.
        reader.setAutoTransform(true);
        claimed = reader.size();
        // Only JPEG scales while it decodes; other formats would first make the
        // whole picture in memory.
        scalesWhileDecoding = reader.format() == "jpeg";
    }
    bool isOpen() const { return buffer.isOpen(); }

    QBuffer buffer;
    QImageReader reader;
    QSize claimed;
    bool scalesWhileDecoding = false;
};

QImage keptFormat(QImage picture)
{
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
}

}

std::optional<QByteArray> PictureDecoder::dataUrlBytes(QStringView dataUrl)
{
    const qsizetype comma = dataUrl.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    // What stands before the comma is not looked at: the body is taken as Base64 whatever the
    // header says.
    const QStringView body = dataUrl.mid(comma + 1);
    for (const QChar c : body) {
        if (c.unicode() >= 0x80)
            return std::nullopt;
    }
    // With this option one stray character fails the whole text; the default would skip it and
    // return other bytes.
    auto decoded = QByteArray::fromBase64Encoding(body.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

QSize PictureDecoder::keptSize(QSize natural, QSize drawn)
{
    if (natural.isEmpty())
        return natural;
    double scale = 1.0;
    // A drawn size only ever shrinks: 4000x3000 drawn in 800x800 fits as 800x600, a scale of 0.2,
    // while 8000x8000 would give 2 and is held at 1.
    if (drawn.isValid() && !drawn.isEmpty()) {
        const QSize fitted = natural.scaled(drawn, Qt::KeepAspectRatio);
        scale = std::min(1.0, double(fitted.width()) / natural.width());
    } else {
        const double pixels = double(natural.width()) * natural.height();
        // The root spreads the cut over both sides: four times the allowed pixels halves the width
        // and the height.
        if (pixels > double(keptPixels))
            scale = std::sqrt(double(keptPixels) / pixels);
    }
    if (scale >= 1.0)
        return natural;
    // A strip of 10000x2 at scale 0.01 would round to a height of 0, hence the floor of 1.
    return QSize(std::max(1, int(std::lround(natural.width() * scale))),
                 std::max(1, int(std::lround(natural.height() * scale))));
}

QThreadPool *PictureDecoder::pool()
{
    static QThreadPool *const threads = [] {
        auto *decoders = new QThreadPool(QCoreApplication::instance());
        // Half the ideal thread count, held between 2 and 4: 16 gives 4, 6 gives 3, 2 gives 2.
        decoders->setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 2, 4));
        return decoders;
    }();
    return threads;
}

PictureDecoder::Picture PictureDecoder::decode(const QByteArray &bytes, QSize drawn)
{
    OpenedPicture opened(bytes);
    if (!opened.isOpen())
        return {};
    QImageReader &reader = opened.reader;
    const QSize claimed = opened.claimed;
    const bool scalesWhileDecoding = opened.scalesWhileDecoding;
    if (claimed.isValid()) {
        // An oversized picture that cannot scale while it decodes is refused.
        if (oversized(claimed) && !scalesWhileDecoding)
            return {};
        // Scaling comes before the turn, so the drawn size is put in the stored frame first: a
        // 4000x3000 photo with a quarter turn, drawn at 600x800, decodes at 800x600.
        if (scalesWhileDecoding) {
            // The bounds hold for what is decoded, whatever the file claims.
            QSize target = keptSize(claimed, drawn.isValid() ? transformedSize(reader, drawn).boundedTo(claimed)
                                                             : QSize());
            // With no drawn size keptSize() bounds the area alone, so a long thin picture can
            // still have a side past maxSide.
            if (oversized(target))
                target = claimed.scaled(QSize(maxSide, maxSide), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
            if (target != claimed)
                reader.setScaledSize(target);
        }
    }
    QImage picture = reader.read();
    // Asked again of the real picture, since a file may claim no size at all.
    if (picture.isNull() || oversized(picture.size()))
        return {};
    const QSize natural = claimed.isValid() ? transformedSize(reader, claimed) : picture.size();
    const QSize kept = keptSize(natural, drawn);
    // `kept` already has the right proportions, so the ratio need not be kept again here.
    if (picture.width() > kept.width() || picture.height() > kept.height())
        picture = picture.scaled(kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return {keptFormat(std::move(picture)), natural};
}

QSize PictureDecoder::check(const QByteArray &bytes)
{
    OpenedPicture opened(bytes);
    if (!opened.isOpen())
        return {};
    QImageReader &reader = opened.reader;
    const QSize claimed = opened.claimed;
    const bool scalesWhileDecoding = opened.scalesWhileDecoding;
    if (claimed.isValid()) {
        if (claimed.isEmpty() || (oversized(claimed) && !scalesWhileDecoding))
            return {};
        // Whether it decodes is all that matters here: small is enough.
        if (scalesWhileDecoding)
            reader.setScaledSize(claimed.scaled(QSize(64, 64), Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    const QImage picture = reader.read();
    if (picture.isNull())
        return {};
    // With no claimed size nothing was scaled, so the decoded picture has its natural size and is
    // already turned.
    if (!claimed.isValid())
        return oversized(picture.size()) ? QSize() : picture.size();
    // The full size goes back, not that of the small trial picture.
    return transformedSize(reader, claimed);
}
