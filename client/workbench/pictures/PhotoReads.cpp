#include "workbench/pictures/PhotoReads.h"

#include <QtEndian>

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <vector>

using Outcome = PhotoReads::Read::Outcome;

namespace {

// ---- PNG, through libpng a row at a time

struct PngInput
{
    const uchar *data = nullptr;
    size_t size = 0;
    size_t at = 0;
    // Past the pixels, reading the chunks to the end marker.
    bool atEnd = false;
};

void readPngInput(png_structp png, png_bytep out, size_t length)
{
    auto *input = static_cast<PngInput *>(png_get_io_ptr(png));
    if (input->atEnd && length == 4 && input->size - input->at < 4) {
        // The end marker's check sum, cut off: Qt's reader puts in the one
        // an end marker always has and shows the picture whole, as here.
        static constexpr std::array<png_byte, 4> endSum{0xae, 0x42, 0x60, 0x82};
        std::memcpy(out, endSum.data(), endSum.size());
        input->at = input->size;
        return;
    }
    if (length > input->size - input->at)
        png_error(png, "the data end here");
    std::memcpy(out, input->data + input->at, length);
    input->at += length;
}

// libpng reports a fatal error by calling this, which must not return: it
// jumps back to the call that began the reading. Its warnings (a damaged
// ancillary chunk, which it leaves out) say nothing of the pixels.
[[noreturn]] void jumpOutOfPng(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void ignorePngWarning(png_structp, png_const_charp) { }

// What one reading needs, kept in memory the jump back does not touch: the
// call that sets the jump point only passes it on.
struct PngReading
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngInput input;
    std::vector<png_byte> row;
    qint64 limit = 0;
    PhotoReads::Read read;
};

void readPngRows(PngReading &reading)
{
    png_structp png = reading.png;
    png_infop info = reading.info;
    png_set_read_fn(png, &reading.input, readPngInput);
    // libpng's own bounds stay: a side of a million pixels at most (a wider
    // header is an error there, as for every program reading with it).
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // An interlaced picture comes in seven passes over its rows; each pass
    // is read through the one row, whose pixels are never looked at.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    reading.row.resize(png_get_rowbytes(png, info));
    // The picture is as large as one pass over its rows: each pass is held
    // to the limit on its own, so that no count runs past what it holds.
    for (int pass = 0; pass < passes; ++pass) {
        qint64 pixels = 0;
        for (png_uint_32 y = 0; y < height; ++y) {
            if (pixels > reading.limit) {
                reading.read.outcome = Outcome::TooMuch;
                return;
            }
            png_read_row(png, reading.row.data(), nullptr);
            pixels += width;
        }
    }
    // The chunks after the pixels, to the end marker: a file cut there is
    // cut short too, as Qt's reader finds, unless all it lacks is the end
    // marker's check sum.
    reading.input.atEnd = true;
    png_read_end(png, nullptr);
    reading.read.outcome = Outcome::Whole;
}

// ---- GIF: its blocks walked and each frame's codes counted out

// A GIF's bytes, read from `at` on; every read past the end says so.
struct GifInput
{
    const uchar *data = nullptr;
    qsizetype size = 0;
    qsizetype at = 0;

    bool has(qsizetype count) const { return count <= size - at; }
    // Skips data sub-blocks up to and with their empty terminator.
    bool skipSubBlocks()
    {
        for (;;) {
            if (!has(1))
                return false;
            const int length = data[at++];
            if (length == 0)
                return true;
            if (!has(length))
                return false;
            at += length;
        }
    }
};

// The codes of one frame's data, read least significant bit first across
// its sub-blocks.
class GifCodes
{
public:
    explicit GifCodes(GifInput &input) : m_input(input) { }
    // The next code of `bits` bits; -1 once the sub-blocks end (their
    // terminator read), -2 when the file does.
    int next(int bits)
    {
        while (m_held < bits) {
            if (m_left == 0) {
                if (!m_input.has(1))
                    return -2;
                m_left = m_input.data[m_input.at++];
                if (m_left == 0) {
                    m_ended = true;
                    return -1;
                }
            }
            if (!m_input.has(1))
                return -2;
            m_bits |= quint32(m_input.data[m_input.at++]) << m_held;
            m_held += 8;
            --m_left;
        }
        const int code = int(m_bits & ((1u << bits) - 1));
        m_bits >>= bits;
        m_held -= bits;
        return code;
    }
    // Skips what is left of the sub-blocks, to their terminator; false when
    // the file ends first (the input is then at its end).
    bool finish()
    {
        if (m_ended)
            return true;
        if (!m_input.has(m_left)) {
            m_input.at = m_input.size;
            return false;
        }
        m_input.at += m_left;
        if (m_input.skipSubBlocks())
            return true;
        m_input.at = m_input.size;
        return false;
    }

private:
    GifInput &m_input;
    quint32 m_bits = 0;
    int m_held = 0;
    int m_left = 0;
    bool m_ended = false;
};

enum class Frame {
    Whole,
    Broken,
    TooMuch,
};

// One frame's LZW data decoded as far as counting the pixels each code
// stands for: the frame is whole once its codes give every pixel (the rest of
// its sub-blocks is skipped, as far as the file holds them). A frame counted past `limit` pixels
// is given up as too much. The count is the frame's own: an animation is as
// large as its largest frame, and its codes, however many frames it has, are
// counted in time with its bytes (each code takes two bits at least).
Frame countFramePixels(GifInput &input, qint64 framePixels, qint64 limit)
{
    if (!input.has(1))
        return Frame::Broken;
    const int rootBits = input.data[input.at++];
    if (rootBits < 1 || rootBits > 11)
        return Frame::Broken;
    const int clear = 1 << rootBits;
    const int end = clear + 1;
    std::array<qint32, 4096> lengths{};
    int bits = rootBits + 1;
    int nextCode = clear + 2;
    int previous = -1;
    qint64 count = 0;
    GifCodes codes(input);
    while (count < framePixels) {
        if (count > limit)
            return Frame::TooMuch;
        const int code = codes.next(bits);
        if (code == -2)
            return Frame::Broken;
        if (code == -1 || code == end)
            break;
        if (code == clear) {
            bits = rootBits + 1;
            nextCode = clear + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            if (code >= clear)
                return Frame::Broken;
            count += 1;
            previous = code;
            continue;
        }
        const auto lengthOf = [&](int c) { return c < clear ? 1 : lengths[size_t(c)]; };
        if (code > nextCode || (code == nextCode && nextCode >= 4096))
            return Frame::Broken;
        count += code == nextCode ? lengthOf(previous) + 1 : lengthOf(code);
        if (nextCode < 4096) {
            lengths[size_t(nextCode)] = lengthOf(previous) + 1;
            ++nextCode;
            if (nextCode == (1 << bits) && bits < 12)
                ++bits;
        }
        previous = code;
    }
    if (count < framePixels)
        return Frame::Broken;
    // Every pixel is there: what is left of the sub-blocks, to their
    // terminator, holds nothing more of the frame. Qt's reader draws it whole
    // where the file ends among them.
    codes.finish();
    return Frame::Whole;
}

quint16 little16(const uchar *at)
{
    return qFromLittleEndian<quint16>(at);
}

}

PhotoReads::Read PhotoReads::png(const QByteArray &bytes, qint64 limit)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    if (bytes.size() < 8 || png_sig_cmp(data, 0, 8) != 0)
        return {};
    PngReading reading;
    reading.input = {data, size_t(bytes.size()), 0};
    reading.limit = limit;
    reading.read.outcome = Outcome::Broken;
    reading.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpOutOfPng, ignorePngWarning);
    if (!reading.png)
        return reading.read;
    reading.info = png_create_info_struct(reading.png);
    if (reading.info && setjmp(png_jmpbuf(reading.png)) == 0)
        readPngRows(reading);
    png_destroy_read_struct(&reading.png, &reading.info, nullptr);
    return reading.read;
}

PhotoReads::Read PhotoReads::gif(const QByteArray &bytes, qint64 limit)
{
    if (!bytes.startsWith("GIF87a") && !bytes.startsWith("GIF89a"))
        return {};
    GifInput input{reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), 6};
    Read read;
    read.outcome = Outcome::Broken;
    // The logical screen, and its colour table. The size the picture is shown
    // at is Qt's reader's to say (the screen, or the first frame's reach where
    // the screen claims none): PhotoCheck asks it.
    if (!input.has(7))
        return read;
    const uchar screenFlags = input.data[10];
    input.at += 7;
    if (screenFlags & 0x80) {
        const qsizetype table = 3 * (qsizetype(2) << (screenFlags & 7));
        if (!input.has(table))
            return read;
        input.at += table;
    }
    // The frames Qt's reader reads, one after the other: each must be whole.
    // It reads on to the trailer, to the end of the file where that comes
    // between blocks (a file without its trailer), or to a byte that begins
    // no block, past which it reads nothing more. The picture is whole once a
    // frame came whole and every frame begun did.
    int frames = 0;
    const auto ended = [&] {
        if (frames > 0)
            read.outcome = Outcome::Whole;
        return read;
    };
    for (;;) {
        if (!input.has(1))
            return ended();
        const uchar block = input.data[input.at++];
        if (block == 0x21) {
            // An extension: its label, then its sub-blocks; the file may end
            // among them after the frames it holds.
            if (!input.has(1))
                return ended();
            ++input.at;
            if (!input.skipSubBlocks())
                return ended();
            continue;
        }
        if (block != 0x2c)
            return ended(); // the trailer, or a byte that begins no block
        if (!input.has(9))
            return read;
        const int frameWidth = little16(input.data + input.at + 4);
        const int frameHeight = little16(input.data + input.at + 6);
        const qint64 framePixels = qint64(frameWidth) * frameHeight;
        const uchar frameFlags = input.data[input.at + 8];
        input.at += 9;
        if (frameFlags & 0x80) {
            const qsizetype table = 3 * (qsizetype(2) << (frameFlags & 7));
            if (!input.has(table))
                return read;
            input.at += table;
        }
        switch (countFramePixels(input, framePixels, limit)) {
        case Frame::Whole:
            ++frames;
            break;
        case Frame::Broken:
            read.outcome = Outcome::Broken;
            return read;
        case Frame::TooMuch:
            read.outcome = Outcome::TooMuch;
            return read;
        }
    }
}

PhotoReads::Read PhotoReads::bmp(const QByteArray &bytes)
{
    if (!bytes.startsWith("BM"))
        return {};
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 size = bytes.size();
    Read read;
    read.outcome = Outcome::Broken;
    if (size < 26)
        return read;
    const qint64 pixelsAt = qFromLittleEndian<quint32>(data + 10);
    const qint64 headerSize = qFromLittleEndian<quint32>(data + 14);
    qint64 width = 0;
    qint64 height = 0;
    int depth = 0;
    quint32 compression = 0;
    if (headerSize == 12) {
        width = little16(data + 18);
        height = little16(data + 20);
        depth = little16(data + 24);
    } else if (headerSize >= 40 && size >= 14 + 40) {
        width = qFromLittleEndian<qint32>(data + 18);
        height = qFromLittleEndian<qint32>(data + 22);
        depth = little16(data + 28);
        compression = qFromLittleEndian<quint32>(data + 30);
    } else {
        return read;
    }
    // A negative height is a picture stored top row first.
    height = height < 0 ? -height : height;
    if (width <= 0 || height <= 0 || width > 0x7fffffff || height > 0x7fffffff || pixelsAt < 14 + headerSize)
        return read;
    const bool depthKnown = depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
    if (!depthKnown)
        return read;
    if (compression == 0 || compression == 3 || compression == 6) {
        // Rows of pixels as they are, each to a whole four bytes: whole when
        // the last row is in the file with its padding (Qt's reader reads a
        // row whole or leaves it out). The rows are counted into the bytes
        // there are, never multiplied out: a header may claim 2147483647 rows
        // of 8 GB each.
        const qint64 rowBytes = (width * depth + 31) / 32 * 4;
        const qint64 room = size - pixelsAt;
        if (room >= 0 && height <= room / rowBytes)
            read.outcome = Outcome::Whole;
        return read;
    }
    if ((compression == 1 && depth == 8) || (compression == 2 && depth == 4)) {
        // Run-length coded: whole when its codes reach their end-of-bitmap
        // code within the file, or when the file ends once its last row has
        // all its pixels (Qt's reader, which draws the runs as they come,
        // draws it whole then). Rows are counted from the bottom.
        qint64 at = pixelsAt;
        qint64 x = 0;
        qint64 y = 0;
        const auto lastRowThere = [&] { return y >= height || (y == height - 1 && x >= width); };
        while (at + 2 <= size) {
            const int count = data[at];
            const int code = data[at + 1];
            at += 2;
            if (count > 0) {
                x += count; // a run of one value
                continue;
            }
            if (code == 0) {
                ++y; // the end of a row
                x = 0;
                continue;
            }
            if (code == 1) {
                read.outcome = Outcome::Whole;
                return read;
            }
            if (code == 2) {
                // A jump right and down.
                if (at + 2 > size)
                    break;
                x += data[at];
                y += data[at + 1];
                at += 2;
                continue;
            }
            // `code` pixels as they are, to a whole two bytes.
            const qint64 literal = compression == 1 ? code : (code + 1) / 2;
            const qint64 stored = (literal + 1) / 2 * 2;
            if (at + literal > size)
                break;
            at += stored;
            x += code;
        }
        if (lastRowThere())
            read.outcome = Outcome::Whole;
        return read;
    }
    // A BMP holding a JPEG or a PNG, or coded in a way no reader here knows.
    read.outcome = Outcome::NotThisKind;
    return read;
}
