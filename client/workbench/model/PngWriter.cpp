/*
 * Turns rows of pixels into a PNG held in memory, and PNG bytes into base64 data URL text. An
 * image is converted to 8-bit RGB or RGBA and handed over row by row; the rows are cut into bands,
 * deflated in parallel, then joined in order into one zlib stream inside a single IDAT chunk. The
 * row source is called from several threads at once, and twice for a row just above a band, so it
 * must allow concurrent calls and give the same bytes each time. An empty picture or a failed band
 * gives an empty array.
 */
#include "workbench/model/PngWriter.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Rows per band: large enough that a band's own deflate stream costs little extra.
constexpr int minBandRows = 64;

// The length counts the data alone, while the CRC covers type and data, so `start` is taken after
// the length is written. With no data a chunk is still 12 bytes.
void appendChunk(QByteArray &out, const char type[4], const QByteArray &data)
{
    char length[4];
    qToBigEndian<quint32>(quint32(data.size()), length);
    out.append(length, 4);
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(out.constData() + start),
                            uInt(out.size() - start));
    char crcBytes[4];
    qToBigEndian<quint32>(quint32(crc), crcBytes);
    out.append(crcBytes, 4);
}

// encodeRows fills the first three fields before the workers start; the worker fills the rest.
// `ok` stays false on an early return, so a band that never deflated counts as failed.
struct Band
{
    int firstRow = 0;
    int rowCount = 0;
    bool last = false;
    QByteArray deflated; // raw deflate data ending on a byte boundary
    uLong adler = 1;     // of the band's filtered bytes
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
    // The first row of a later band is filtered against the last row of the band before; the
    // picture's top row is filtered against zeros.
    if (band.firstRow > 0)
        source(band.firstRow - 1, above.data());

    z_stream stream{};
    // Negative window bits give raw deflate without header or checksum, which lets the bands be
    // joined; encodeRows adds both once.
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    // Only a first guess, doubled when full; the minimum keeps the doubling from starting at zero.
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
        // A sync flush ends on a byte boundary without marking the stream's end, so the next band
        // can follow. Only the last band may finish the stream.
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
            // A full output buffer may mean deflate still holds bytes, so without Z_FINISH the row
            // is done only once input is used up and room is left over.
            if (flush == Z_FINISH ? result == Z_STREAM_END : (stream.avail_in == 0 && stream.avail_out > 0))
                break;
        }
    }
    deflateEnd(&stream);
    band.deflated.resize(written);
    band.ok = ok;
}

}

namespace PngWriter {

QByteArray encodeRows(int width, int height, Channels channels, const RowSource &row)
{
    if (width <= 0 || height <= 0)
        return {};
    const int bytesPerPixel = channels == Channels::Rgba ? 4 : 3;
    // 1000 rows allow 15 bands, but four threads cap that at 8; fewer than 128 rows make one band.
    const int bandCount = std::clamp(height / minBandRows, 1, std::max(1, QThread::idealThreadCount()) * 2);
    std::vector<Band> bands;
    bands.resize(size_t(bandCount));
    for (int i = 0; i < bandCount; ++i) {
        Band &band = bands[size_t(i)];
        // Each band ends where the next starts, so no row is lost or doubled: 200 rows in 3 bands
        // start at 0, 66 and 133. The 64-bit product cannot overflow.
        band.firstRow = int(qint64(height) * i / bandCount);
        band.rowCount = int(qint64(height) * (i + 1) / bandCount) - band.firstRow;
        band.last = i == bandCount - 1;
    }
    QtConcurrent::blockingMap(bands, [&](Band &band) { deflateBand(band, width, bytesPerPixel, row); });

    // One zlib stream over every band: its header, the bands in order, and the
    // checksum of all the filtered bytes.
    QByteArray stream("\x78\x01", 2);
    uLong adler = 1;
    for (const Band &band : bands) {
        if (!band.ok)
            return {};
        stream.append(band.deflated);
        // Combining needs the length of the later part's uncompressed bytes, and the bands must
        // come in picture order.
        adler = adler32_combine(adler, band.adler, band.rawSize);
    }
    char adlerBytes[4];
    qToBigEndian<quint32>(quint32(adler), adlerBytes);
    stream.append(adlerBytes, 4);

    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(width), header.data());
    qToBigEndian<quint32>(quint32(height), header.data() + 4);
    header[8] = 8;                                  // bits per sample
    header[9] = channels == Channels::Rgba ? 6 : 2; // RGBA or RGB
    QByteArray png;
    // Signature and chunk framing take 57 bytes: 8, 25 for IHDR, 12 each for IDAT and IEND.
    png.reserve(stream.size() + 64);
    png.append("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", stream);
    appendChunk(png, "IEND", QByteArray());
    return png;
}

QByteArray encode(const QImage &source, Channels channels)
{
    if (source.isNull())
        return {};
    const QImage image =
        source.convertToFormat(channels == Channels::Rgba ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // Scan lines are padded to four bytes, so only the pixels are copied: 15 of 16 bytes for five
    // RGB pixels.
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
    // Each piece writes only its own groups' characters, so the workers need no lock.
    QtConcurrent::blockingMap(starts, [&](qsizetype first) {
        const qsizetype end = std::min(groups, first + piece);
        for (qsizetype g = first; g < end; ++g) {
            const qsizetype at = g * 3;
            const uint b0 = in[at];
            const uint b1 = at + 1 < size ? in[at + 1] : 0;
            const uint b2 = at + 2 < size ? in[at + 2] : 0;
            char16_t *o = out + g * 4;
            // The bytes of "Man" become "TWFu"; a lone "M" at the end becomes "TQ==", its absent
            // bytes read as zero.
            o[0] = char16_t(alphabet[b0 >> 2]);
            o[1] = char16_t(alphabet[((b0 & 3) << 4) | (b1 >> 4)]);
            o[2] = at + 1 < size ? char16_t(alphabet[((b1 & 15) << 2) | (b2 >> 6)]) : u'=';
            o[3] = at + 2 < size ? char16_t(alphabet[b2 & 63]) : u'=';
        }
    });
    return text;
}

}
