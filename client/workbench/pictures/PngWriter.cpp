#include "workbench/pictures/PngWriter.h"

#include "core/MemoryPages.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Bands of about this many filtered bytes, at least two for each thread and
// none under minBandRows rows: small enough that the threads share the work
// evenly, large enough that each band's own deflate stream costs little.
constexpr qint64 bandBytes = 1 << 20;
constexpr int minBandRows = 64;

struct Band
{
    int firstRow = 0;
    int rowCount = 0;
    bool last = false;
    QByteArray deflated; // raw deflate data ending on a byte boundary
    uLong adler = 1; // of the band's filtered bytes
    uLong crc = 0; // of `deflated`
    z_off_t rawSize = 0;
    bool ok = false;
};

// Deflates one band row by row: only two rows of the picture are held at a time.
void deflateBand(Band &band, int width, int bytesPerPixel, const PngWriter::RowSource &source)
{
    const qsizetype rowBytes = qsizetype(width) * bytesPerPixel;
    std::vector<uchar> above(static_cast<size_t>(rowBytes), 0);
    std::vector<uchar> current(static_cast<size_t>(rowBytes));
    std::vector<uchar> filtered(static_cast<size_t>(rowBytes) + 1);
    if (band.firstRow > 0)
        source(band.firstRow - 1, above.data());

    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    band.deflated.resize(std::max<qsizetype>(4096, band.rowCount * (rowBytes + 1) / 8));
    qsizetype written = 0;
    bool ok = true;
    for (int r = 0; r < band.rowCount && ok; ++r) {
        source(band.firstRow + r, current.data());
        filtered[0] = 2; // "Up": each byte minus the byte above it
        for (qsizetype x = 0; x < rowBytes; ++x)
            filtered[size_t(x) + 1] = uchar(current[size_t(x)] - above[size_t(x)]);
        std::swap(above, current);
        band.adler = adler32(band.adler, filtered.data(), uInt(filtered.size()));
        band.rawSize += z_off_t(filtered.size());

        const bool lastRow = r == band.rowCount - 1;
        const int flush = !lastRow ? Z_NO_FLUSH : band.last ? Z_FINISH : Z_SYNC_FLUSH;
        stream.next_in = filtered.data();
        stream.avail_in = uInt(filtered.size());
        for (;;) {
            if (written == band.deflated.size())
                band.deflated.resize(band.deflated.size() * 2);
            stream.next_out = reinterpret_cast<Bytef *>(band.deflated.data() + written);
            stream.avail_out = uInt(band.deflated.size() - written);
            const int result = deflate(&stream, flush);
            written = band.deflated.size() - stream.avail_out;
            if (result == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            if (flush == Z_FINISH ? result == Z_STREAM_END : (stream.avail_in == 0 && stream.avail_out > 0))
                break;
        }
    }
    deflateEnd(&stream);
    band.deflated.resize(written);
    band.crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(band.deflated.constData()),
                     uInt(band.deflated.size()));
    band.ok = ok;
}

// Whether every row of the band is the same as the row above it (a margin, a
// plain background): its filtered bytes are then all zero.
bool repeatsAbove(const Band &band, qsizetype rowBytes, const PngWriter::RowSource &source)
{
    if (band.firstRow == 0)
        return false;
    std::vector<uchar> above(static_cast<size_t>(rowBytes));
    std::vector<uchar> current(static_cast<size_t>(rowBytes));
    source(band.firstRow - 1, above.data());
    for (int r = 0; r < band.rowCount; ++r) {
        source(band.firstRow + r, current.data());
        if (std::memcmp(current.data(), above.data(), size_t(rowBytes)) != 0)
            return false;
    }
    return true;
}

// Runs work(0) … work(count - 1) on up to `threads` threads (the calling one
// among them), each taking the next index as it finishes one: the bands are
// begun top to bottom, one at a time, so a row source that hands out rows as
// they come (a picture still being decoded) keeps every thread on the rows
// nearest to it. QtConcurrent's map over the bands themselves would hand a
// thread ever larger blocks of them once the first ones go fast (repeated
// margin bands), and one thread then works through a block of slow bands
// alone: its map runs the takers instead, one each.
void inOrder(int count, int threads, const std::function<void(int)> &work)
{
    std::atomic<int> next = 0;
    std::vector<int> takers(size_t(std::clamp(count, 1, std::max(1, threads))));
    QtConcurrent::blockingMap(takers, [&](int) {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            work(i);
    });
}

// The deflated bytes of bands whose rows all repeat the row above depend only
// on their row count and on whether they end the stream: each kind is made
// once and shared by every such band.
class RepeatedBands
{
public:
    RepeatedBands(int width, int bytesPerPixel) : m_width(width), m_bytesPerPixel(bytesPerPixel) { }
    void fill(Band &band)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        auto made = m_made.find({band.rowCount, band.last});
        if (made == m_made.end()) {
            Band kind;
            kind.firstRow = 1;
            kind.rowCount = band.rowCount;
            kind.last = band.last;
            const size_t rowBytes = size_t(m_width) * size_t(m_bytesPerPixel);
            deflateBand(kind, m_width, m_bytesPerPixel, [rowBytes](int, uchar *out) { std::memset(out, 0, rowBytes); });
            made = m_made.emplace(std::pair{band.rowCount, band.last}, kind).first;
        }
        const int firstRow = band.firstRow;
        band = made->second;
        band.firstRow = firstRow;
    }

private:
    const int m_width;
    const int m_bytesPerPixel;
    std::mutex m_lock;
    std::map<std::pair<int, bool>, Band> m_made;
};

uchar *putBigEndian(uchar *out, quint32 value)
{
    qToBigEndian<quint32>(value, out);
    return out + 4;
}

// A whole chunk whose data is given: its length, type, data and checksum.
uchar *putChunk(uchar *out, const char type[4], const QByteArray &data)
{
    out = putBigEndian(out, quint32(data.size()));
    uchar *const start = out;
    std::memcpy(out, type, 4);
    std::memcpy(out + 4, data.constData(), size_t(data.size()));
    out += 4 + data.size();
    return putBigEndian(out, quint32(crc32(crc32(0L, Z_NULL, 0), start, uInt(out - start))));
}

}

namespace PngWriter {

QByteArray encodeRows(int width, int height, Channels channels, const RowSource &row, int maxThreads)
{
    if (width <= 0 || height <= 0)
        return {};
    const int bytesPerPixel = channels == Channels::Rgba ? 4 : 3;
    const qint64 filteredBytes = qint64(height) * (qint64(width) * bytesPerPixel + 1);
    const int threads = maxThreads > 0 ? maxThreads : std::max(1, QThread::idealThreadCount());
    const qint64 wanted = std::max<qint64>(threads * 2, (filteredBytes + bandBytes - 1) / bandBytes);
    const int bandCount = int(std::clamp<qint64>(wanted, 1, std::max(1, height / minBandRows)));
    std::vector<Band> bands;
    bands.resize(size_t(bandCount));
    for (int i = 0; i < bandCount; ++i) {
        Band &band = bands[size_t(i)];
        band.firstRow = int(qint64(height) * i / bandCount);
        band.rowCount = int(qint64(height) * (i + 1) / bandCount) - band.firstRow;
        band.last = i == bandCount - 1;
    }
    RepeatedBands repeated(width, bytesPerPixel);
    inOrder(bandCount, threads, [&](int i) {
        Band &band = bands[size_t(i)];
        if (repeatsAbove(band, qsizetype(width) * bytesPerPixel, row))
            repeated.fill(band);
        else
            deflateBand(band, width, bytesPerPixel, row);
    });

    // One zlib stream over every band: its header, the bands in order, and the
    // checksum of all the filtered bytes; the chunk's checksum is put together
    // from the bands' own.
    static const char zlibHeader[2] = {'\x78', '\x01'};
    qint64 streamSize = 2 + 4;
    uLong adler = 1;
    uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>("IDAT"), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(zlibHeader), 2);
    for (const Band &band : bands) {
        if (!band.ok)
            return {};
        streamSize += band.deflated.size();
        adler = adler32_combine(adler, band.adler, band.rawSize);
        crc = crc32_combine(crc, band.crc, z_off_t(band.deflated.size()));
    }
    if (streamSize > std::numeric_limits<qint32>::max())
        return {};
    uchar adlerBytes[4];
    qToBigEndian<quint32>(quint32(adler), adlerBytes);
    crc = crc32(crc, adlerBytes, 4);

    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(width), header.data());
    qToBigEndian<quint32>(quint32(height), header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = channels == Channels::Rgba ? 6 : 2; // RGBA or RGB
    QByteArray png(8 + (12 + header.size()) + (12 + streamSize) + 12, Qt::Uninitialized);
    MemoryPages::populate(png.data(), size_t(png.size()));
    auto *out = reinterpret_cast<uchar *>(png.data());
    std::memcpy(out, "\x89PNG\r\n\x1a\n", 8);
    out = putChunk(out + 8, "IHDR", header);
    out = putBigEndian(out, quint32(streamSize));
    std::memcpy(out, "IDAT", 4);
    std::memcpy(out + 4, zlibHeader, 2);
    out += 6;
    for (const Band &band : bands) {
        std::memcpy(out, band.deflated.constData(), size_t(band.deflated.size()));
        out += band.deflated.size();
    }
    std::memcpy(out, adlerBytes, 4);
    out = putBigEndian(out + 4, quint32(crc));
    out = putChunk(out, "IEND", QByteArray());
    Q_ASSERT(out == reinterpret_cast<uchar *>(png.data()) + png.size());
    return png;
}

QByteArray encode(const QImage &source, Channels channels)
{
    if (source.isNull())
        return {};
    const QImage image =
        source.convertToFormat(channels == Channels::Rgba ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const size_t rowBytes = size_t(image.width()) * (channels == Channels::Rgba ? 4 : 3);
    return encodeRows(image.width(), image.height(), channels,
                      [&image, rowBytes](int y, uchar *out) { std::memcpy(out, image.constScanLine(y), rowBytes); });
}

QString dataUrl(const QByteArray &png)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    static const QLatin1StringView prefix("data:image/png;base64,");
    const qsizetype groups = (png.size() + 2) / 3;
    QString text(prefix.size() + groups * 4, Qt::Uninitialized);
    MemoryPages::populate(text.data(), size_t(text.size()) * sizeof(char16_t));
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < prefix.size(); ++i)
        out[i] = char16_t(uchar(prefix.at(i).toLatin1()));
    out += prefix.size();
    const auto *in = reinterpret_cast<const uchar *>(png.constData());
    const qsizetype size = png.size();

    constexpr qsizetype piece = 1 << 16; // groups of three bytes per piece
    std::vector<qsizetype> starts;
    for (qsizetype g = 0; g < groups; g += piece)
        starts.push_back(g);
    QtConcurrent::blockingMap(starts, [&](qsizetype first) {
        const qsizetype end = std::min(groups, first + piece);
        for (qsizetype g = first; g < end; ++g) {
            const qsizetype at = g * 3;
            const uint b0 = in[at];
            const uint b1 = at + 1 < size ? in[at + 1] : 0;
            const uint b2 = at + 2 < size ? in[at + 2] : 0;
            char16_t *o = out + g * 4;
            o[0] = char16_t(alphabet[b0 >> 2]);
            o[1] = char16_t(alphabet[((b0 & 3) << 4) | (b1 >> 4)]);
            o[2] = at + 1 < size ? char16_t(alphabet[((b1 & 15) << 2) | (b2 >> 6)]) : u'=';
            o[3] = at + 2 < size ? char16_t(alphabet[b2 & 63]) : u'=';
        }
    });
    return text;
}

}
