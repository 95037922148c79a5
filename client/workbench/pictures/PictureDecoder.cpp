#include "workbench/pictures/PictureDecoder.h"

#include "core/MemoryPages.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Qt's reader's allocation limit raised to what the bounds allow (see
// readerLimitMiB), before anything is decoded. A limit set higher (by
// QT_IMAGEIO_MAXALLOC) stays.
[[maybe_unused]] const bool readerLimitSet = [] {
    if (QImageReader::allocationLimit() < PictureDecoder::readerLimitMiB)
        QImageReader::setAllocationLimit(PictureDecoder::readerLimitMiB);
    return true;
}();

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
        reader.setAutoTransform(true);
        claimed = PictureDecoder::claimedSize(reader);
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

// The value of each ASCII character in standard Base64; -1 for the others.
constexpr std::array<qint8, 128> base64Values = [] {
    std::array<qint8, 128> values{};
    values.fill(-1);
    for (int i = 0; i < 26; ++i) {
        values[size_t('A' + i)] = qint8(i);
        values[size_t('a' + i)] = qint8(26 + i);
    }
    for (int i = 0; i < 10; ++i)
        values[size_t('0' + i)] = qint8(52 + i);
    values[size_t('+')] = 62;
    values[size_t('/')] = 63;
    return values;
}();

int decoderThreads()
{
    return std::clamp(QThread::idealThreadCount() / 2, 2, 4);
}

// The application's decoder threads, while they live. Any thread may ask for
// them; the guard makes the asking and the pool's going one after the other.
std::mutex decoderPoolGuard;
QThreadPool *applicationDecoders = nullptr;

// Tells that it goes before it waits for its work: from then on, work is given
// to threads that stay.
class DecoderPool final : public QThreadPool
{
public:
    explicit DecoderPool(QObject *application) : QThreadPool(application) { setMaxThreadCount(decoderThreads()); }
    ~DecoderPool() override
    {
        const std::lock_guard lock(decoderPoolGuard);
        applicationDecoders = nullptr;
    }
};

QImage keptFormat(QImage picture)
{
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
}

}

QSize PictureDecoder::claimedSize(QImageReader &reader)
{
    const QSize size = reader.size();
    if (size == QSize(-1, -1))
        return {};
    return QSize(std::abs(size.width()), std::abs(size.height()));
}

std::optional<QByteArray> PictureDecoder::dataUrlBytes(QStringView dataUrl)
{
    const qsizetype comma = dataUrl.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    return base64Bytes(dataUrl.mid(comma + 1));
}

std::optional<QByteArray> PictureDecoder::base64Bytes(QStringView text)
{
    // Whole groups of four characters are decoded here, straight from the
    // text; the last two to five characters, where padding may stand, go
    // through Qt's strict decoder. Every group before them holds only
    // alphabet characters, so together this is exactly what that decoder
    // accepts and gives for the whole text.
    const qsizetype size = text.size();
    const qsizetype groups = size >= 2 ? (size - 2) / 4 : 0;
    QByteArray bytes(groups * 3 + 3, Qt::Uninitialized);
    MemoryPages::populate(bytes.data(), std::size_t(bytes.size()));
    const char16_t *in = text.utf16();
    auto *out = reinterpret_cast<uchar *>(bytes.data());
    for (qsizetype g = 0; g < groups; ++g, in += 4, out += 3) {
        const char16_t a = in[0], b = in[1], c = in[2], d = in[3];
        if ((a | b | c | d) >= 0x80)
            return std::nullopt;
        const int va = base64Values[a], vb = base64Values[b], vc = base64Values[c], vd = base64Values[d];
        if ((va | vb | vc | vd) < 0)
            return std::nullopt;
        const uint value = uint(va) << 18 | uint(vb) << 12 | uint(vc) << 6 | uint(vd);
        out[0] = uchar(value >> 16);
        out[1] = uchar(value >> 8);
        out[2] = uchar(value);
    }
    const QStringView rest = text.mid(groups * 4);
    for (const QChar c : rest) {
        if (c.unicode() >= 0x80)
            return std::nullopt;
    }
    const auto last = QByteArray::fromBase64Encoding(rest.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!last)
        return std::nullopt;
    std::memcpy(out, last.decoded.constData(), size_t(last.decoded.size()));
    bytes.truncate(groups * 3 + last.decoded.size());
    return bytes;
}

bool PictureDecoder::isBase64(QStringView text)
{
    // The same split as base64Bytes: whole groups of alphabet characters, then
    // the tail through Qt's strict decoder.
    const qsizetype size = text.size();
    const qsizetype groups = size >= 2 ? (size - 2) / 4 : 0;
    const char16_t *in = text.utf16();
    for (qsizetype i = 0; i < groups * 4; ++i) {
        if (in[i] >= 0x80 || base64Values[in[i]] < 0)
            return false;
    }
    const QStringView rest = text.mid(groups * 4);
    for (const QChar c : rest) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return bool(QByteArray::fromBase64Encoding(rest.toLatin1(), QByteArray::AbortOnBase64DecodingErrors));
}

QSize PictureDecoder::keptSize(QSize natural, QSize drawn)
{
    if (natural.isEmpty())
        return natural;
    double scale = 1.0;
    if (drawn.isValid() && !drawn.isEmpty()) {
        const QSize fitted = natural.scaled(drawn, Qt::KeepAspectRatio);
        scale = std::min(1.0, double(fitted.width()) / natural.width());
    } else {
        const double pixels = double(natural.width()) * natural.height();
        if (pixels > double(keptPixels))
            scale = std::sqrt(double(keptPixels) / pixels);
    }
    if (scale >= 1.0)
        return natural;
    return QSize(std::max(1, int(std::lround(natural.width() * scale))),
                 std::max(1, int(std::lround(natural.height() * scale))));
}

QThreadPool *PictureDecoder::pool()
{
    const std::lock_guard lock(decoderPoolGuard);
    if (!applicationDecoders) {
        // Made for the application object, as its child, on its thread. While
        // it deletes its children it is no longer the instance: none is made
        // then.
        QCoreApplication *application = QCoreApplication::instance();
        if (application && application->thread() == QThread::currentThread())
            applicationDecoders = new DecoderPool(application);
    }
    if (applicationDecoders)
        return applicationDecoders;
    // Without an application object, or once its pool has begun to go (the
    // work of a child it deletes after the pool, or of a thread still
    // running): threads that outlive it, whose work is done before the
    // process ends.
    static QThreadPool lasting;
    static const bool sized = (lasting.setMaxThreadCount(decoderThreads()), true);
    (void)sized;
    return &lasting;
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
        if (scalesWhileDecoding) {
            // The bounds hold for what is decoded, whatever the file claims.
            QSize target =
                keptSize(claimed, drawn.isValid() ? transformedSize(reader, drawn).boundedTo(claimed) : QSize());
            if (oversized(target))
                target = claimed.scaled(QSize(maxSide, maxSide), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
            if (target != claimed)
                reader.setScaledSize(target);
        }
    }
    QImage picture = reader.read();
    if (picture.isNull() || oversized(picture.size()))
        return {};
    const QSize natural = claimed.isValid() ? transformedSize(reader, claimed) : picture.size();
    const QSize kept = keptSize(natural, drawn);
    if (picture.width() > kept.width() || picture.height() > kept.height())
        picture = picture.scaled(kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return {keptFormat(std::move(picture)), natural};
}

QImageIOHandler::Transformations PictureDecoder::orientation(const QByteArray &bytes)
{
    OpenedPicture opened(bytes);
    return opened.isOpen() ? opened.reader.transformation() : QImageIOHandler::TransformationNone;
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
    if (!claimed.isValid())
        return oversized(picture.size()) ? QSize() : picture.size();
    return transformedSize(reader, claimed);
}
