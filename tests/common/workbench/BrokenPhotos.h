// Photos as cameras, shops and broken copies leave them, for the checks that
// keep a broken photo from being sent: JPEGs libjpeg writes as Qt's writer
// cannot (CMYK, one scan per component), PNGs libpng writes (16 bits a
// channel, a palette, interlaced; large ones a row at a time), GIFs, BMPs
// coded in runs, and each kind of picture cut short.
#pragma once

#include "TestPictures.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QtEndian>

#include <cstdio> // jpeglib.h needs FILE declared first
#include <algorithm>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace BrokenPhotos {

enum class JpegKind {
    Cmyk, // four components, as print shops and some catalogues write them
    ScanPerComponent, // sequential, a scan for each component one after another
};

// `image` written by libjpeg at quality 90 as `kind`.
inline QByteArray libjpegBytes(const QImage &image, JpegKind kind)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    const bool cmyk = kind == JpegKind::Cmyk;
    info.input_components = cmyk ? 4 : 3;
    info.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    // Y, then Cb, then Cr, each alone in a sequential scan of its own.
    static const jpeg_scan_info perComponent[3] = {
        {1, {0, 0, 0, 0}, 0, 63, 0, 0},
        {1, {1, 0, 0, 0}, 0, 63, 0, 0},
        {1, {2, 0, 0, 0}, 0, 63, 0, 0},
    };
    if (!cmyk) {
        info.scan_info = perComponent;
        info.num_scans = 3;
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(rgb.width()) * size_t(info.input_components));
    while (info.next_scanline < info.image_height) {
        const uchar *pixels = rgb.constScanLine(int(info.next_scanline));
        for (int x = 0; x < rgb.width(); ++x) {
            if (cmyk) {
                row[size_t(x) * 4] = JSAMPLE(255 - pixels[x * 3]);
                row[size_t(x) * 4 + 1] = JSAMPLE(255 - pixels[x * 3 + 1]);
                row[size_t(x) * 4 + 2] = JSAMPLE(255 - pixels[x * 3 + 2]);
                row[size_t(x) * 4 + 3] = 0;
            } else {
                row[size_t(x) * 3] = pixels[x * 3];
                row[size_t(x) * 3 + 1] = pixels[x * 3 + 1];
                row[size_t(x) * 3 + 2] = pixels[x * 3 + 2];
            }
        }
        JSAMPROW at = row.data();
        jpeg_write_scanlines(&info, &at, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// A file of several scans whose last scan never came: it ends where that
// scan would begin.
inline QByteArray withoutLastScan(const QByteArray &jpeg)
{
    return jpeg.left(jpeg.lastIndexOf(QByteArray("\xff\xda", 2)));
}

enum class PngKind {
    Rgb8,
    Rgb16, // 16 bits a channel, as a raw converter or a scanner writes it
    Palette, // 256 colours at most, as a screenshot tool or an optimiser leaves it
    Interlaced, // Adam7, shown coarse first as it downloads
};

// A PNG of `width` × `height` written by libpng a row at a time (whole for an
// interlaced one, which is kept small), its pixels photo-like.
inline QByteArray libpngBytes(int width, int height, PngKind kind)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    QByteArray out;
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t length) {
            static_cast<QByteArray *>(png_get_io_ptr(p))
                ->append(reinterpret_cast<const char *>(data), qsizetype(length));
        },
        nullptr);
    png_set_compression_level(png, 1);
    const int depth = kind == PngKind::Rgb16 ? 16 : 8;
    const int colours = kind == PngKind::Palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB;
    const bool interlaced = kind == PngKind::Interlaced;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, colours,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = {png_byte(i), png_byte(255 - i), png_byte(i * 3)};
    if (kind == PngKind::Palette)
        png_set_PLTE(png, info, palette.data(), 256);
    png_write_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const auto fill = [&](int y, png_bytep row) {
        for (size_t i = 0; i < rowBytes; ++i)
            row[i] = png_byte((i * 7 + size_t(y) * 13 + ((i * y) >> 5)) & 255);
    };
    if (interlaced) {
        std::vector<std::vector<png_byte>> rows(size_t(height), std::vector<png_byte>(rowBytes, 0));
        std::vector<png_bytep> pointers;
        for (int y = 0; y < height; ++y) {
            fill(y, rows[size_t(y)].data());
            pointers.push_back(rows[size_t(y)].data());
        }
        png_write_image(png, pointers.data());
    } else {
        std::vector<png_byte> row(rowBytes);
        for (int y = 0; y < height; ++y) {
            fill(y, row.data());
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A frame's image data as GIF writes it: sub-blocks of at most 255 bytes,
// each after its length, then the empty block that ends them.
inline QByteArray gifSubBlocks(const QByteArray &codes)
{
    QByteArray out;
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        out += char(block.size());
        out += block;
    }
    out += '\0';
    return out;
}

// A GIF of `width` × `height` and `frames` frames of 128 colours, coded as
// the simplest writers code it (a code a pixel, the table cleared before it
// grows); its screen may claim another size than its frames.
inline QByteArray gifBytes(int width, int height, int frames = 1, QSize screen = {})
{
    if (!screen.isValid())
        screen = QSize(width, height);
    const auto le = [](int v) { return QByteArray(1, char(v & 255)) + QByteArray(1, char((v >> 8) & 255)); };
    QByteArray out = QByteArray("GIF89a") + le(screen.width()) + le(screen.height()) + QByteArray("\xf6\x00\x00", 3);
    for (int i = 0; i < 128; ++i)
        out += QByteArray(1, char(i * 2)) + QByteArray(1, char(255 - i * 2)) + QByteArray(1, char(i));
    for (int frame = 0; frame < frames; ++frame) {
        out += QByteArray("\x2c", 1) + le(0) + le(0) + le(width) + le(height) + QByteArray(1, '\0');
        out += char(7); // 128 roots: codes of 8 bits, clear 128, end 129
        QByteArray codes;
        quint32 bits = 0;
        int held = 0;
        const auto put = [&](int code) {
            bits |= quint32(code) << held;
            held += 8;
            while (held >= 8) {
                codes += char(bits & 255);
                bits >>= 8;
                held -= 8;
            }
        };
        const qint64 pixels = qint64(width) * height;
        for (qint64 i = 0; i < pixels; ++i) {
            if (i % 126 == 0)
                put(128);
            put(int((i * 5 + frame) & 127));
        }
        put(129);
        out += gifSubBlocks(codes);
    }
    return out + QByteArray("\x3b", 1);
}

// An animated GIF: a frame of one colour for each of `frames`, each at the
// top left of `screen`, coded as growing runs (every code one pixel longer
// than the one before, the table never cleared), so that an animation of
// hundreds of frames of a million pixels takes a few hundred kilobytes.
inline QByteArray gifAnimation(QSize screen, const QList<QSize> &frames)
{
    const auto le = [](int v) { return QByteArray(1, char(v & 255)) + QByteArray(1, char((v >> 8) & 255)); };
    QByteArray out = QByteArray("GIF89a") + le(screen.width()) + le(screen.height()) + QByteArray("\xf6\x00\x00", 3);
    for (int i = 0; i < 128; ++i)
        out += QByteArray(1, char(i * 2)) + QByteArray(1, char(255 - i * 2)) + QByteArray(1, char(i));
    // A loop forever, as animations are written.
    out += QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    int colour = 0;
    for (const QSize frame : frames) {
        // Each frame shown a tenth of a second.
        out += QByteArray("\x21\xf9\x04\x04\x0a\x00\x00\x00", 8);
        out += QByteArray("\x2c", 1) + le(0) + le(0) + le(frame.width()) + le(frame.height()) + QByteArray(1, '\0');
        out += char(7); // 128 roots: clear 128, end 129, the table from 130
        QByteArray codes;
        quint64 bits = 0;
        int held = 0;
        int width = 8;
        const auto put = [&](int code) {
            bits |= quint64(code) << held;
            held += width;
            while (held >= 8) {
                codes += char(bits & 255);
                bits >>= 8;
                held -= 8;
            }
        };
        // The reader's table as it grows: code 128 + n stands for n pixels.
        int next = 130;
        put(128);
        qint64 left = qint64(frame.width()) * frame.height() - 1;
        const int root = colour++ & 127;
        put(root);
        int previousLength = 1;
        while (left > 0) {
            int length = previousLength + 1;
            int code = next;
            if (next >= 4096 || length > left) {
                length = int(std::min<qint64>(left, next - 128 - 1));
                code = length == 1 ? root : 128 + length;
            }
            put(code);
            left -= length;
            if (next < 4096) {
                ++next;
                if (next == (1 << width) && width < 12)
                    ++width;
            }
            previousLength = length;
        }
        put(129);
        if (held > 0)
            codes += char(bits & 255);
        out += gifSubBlocks(codes);
    }
    return out + QByteArray("\x3b", 1);
}

// An animated WEBP of `frames` frames of one picture of `size`, each the
// whole canvas: the picture Qt's writer makes, its chunk wrapped in a frame
// of the animation for each.
inline QByteArray webpAnimation(QSize size, int frames)
{
    const QByteArray still = TestPictures::encoded(TestPictures::filled(size.width(), size.height()), "WEBP");
    const QByteArray picture = still.mid(12); // its one chunk, after RIFF, its size and WEBP
    const auto le = [](quint32 v, int bytes) {
        QByteArray b;
        for (int i = 0; i < bytes; ++i)
            b += char((v >> (8 * i)) & 255);
        return b;
    };
    const auto chunk = [&](const char *name, const QByteArray &data) {
        QByteArray out = QByteArray(name, 4) + le(quint32(data.size()), 4) + data;
        return data.size() % 2 ? out + QByteArray(1, '\0') : out;
    };
    const QByteArray sides = le(quint32(size.width() - 1), 3) + le(quint32(size.height() - 1), 3);
    QByteArray body = QByteArray("WEBP") + chunk("VP8X", QByteArray(1, '\x02') + QByteArray(3, '\0') + sides)
        + chunk("ANIM", QByteArray(6, '\0'));
    for (int i = 0; i < frames; ++i)
        body += chunk("ANMF", QByteArray(6, '\0') + sides + le(100, 3) + QByteArray(1, '\0') + picture);
    return QByteArray("RIFF") + le(quint32(body.size()), 4) + body;
}

// A BMP of 8 bits a pixel, its rows coded in runs (as some scanner and
// Windows tools write it).
inline QByteArray rleBmpBytes(int width, int height)
{
    QByteArray pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 10) {
            pixels += char(std::min(10, width - x));
            pixels += char((x / 10 + y) & 255);
        }
        pixels += QByteArray("\0\0", 2); // end of the row
    }
    pixels += QByteArray("\0\1", 2); // end of the picture
    const auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    QByteArray palette;
    for (int i = 0; i < 256; ++i)
        palette +=
            QByteArray(1, char(i)) + QByteArray(1, char(255 - i)) + QByteArray(1, char(i / 2)) + QByteArray(1, '\0');
    const quint32 at = 14 + 40 + quint32(palette.size());
    QByteArray info = le32(40) + le32(quint32(width)) + le32(quint32(height)) + QByteArray("\x01\x00\x08\x00", 4)
        + le32(1) + le32(quint32(pixels.size())) + le32(2835) + le32(2835) + le32(256) + le32(0);
    return QByteArray("BM") + le32(at + quint32(pixels.size())) + le32(0) + le32(at) + info + palette + pixels;
}

// A PNG that claims a size in its header and whose pixel data break off at
// once: the start of its one IDAT chunk, as a download stopped there leaves it.
inline QByteArray pngDataClaiming(quint32 width, quint32 height)
{
    const QByteArray header = TestPictures::pngClaiming(width, height).chopped(12); // without IEND
    const QByteArray chunk = QByteArray("IDAT") + QByteArray("\x78\x01", 2);
    QByteArray length(4, '\0');
    qToBigEndian(quint32(2), length.data());
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(chunk.size()))), crc.data());
    return header + length + chunk + crc;
}

// A BMP of 24 bits a pixel that claims a size in its header and holds
// nothing else.
inline QByteArray bmpClaiming(quint32 width, quint32 height)
{
    QByteArray bytes = TestPictures::encoded(TestPictures::filled(2, 2), "BMP");
    qToLittleEndian(width, bytes.data() + 18);
    qToLittleEndian(height, bytes.data() + 22);
    return bytes.left(qFromLittleEndian<quint32>(bytes.constData() + 10));
}

// A GIF that claims a size and a frame of it, and holds no data.
inline QByteArray gifClaiming(int width, int height)
{
    const QByteArray whole = gifBytes(1, 1, 1, QSize(width, height));
    // Its screen, its colour table and its frame's descriptor, to the frame's
    // size, which is made the screen's.
    QByteArray bytes = whole.left(13 + 3 * 128 + 10);
    const qsizetype frame = 13 + 3 * 128;
    qToLittleEndian(quint16(width), bytes.data() + frame + 5);
    qToLittleEndian(quint16(height), bytes.data() + frame + 7);
    return bytes;
}

// A GIF of one frame of `frame` placed at `at` on a screen of `screen` (a
// screen of 0 × 0 claims no size: readers take the frame's reach).
inline QByteArray gifFrameAt(QSize screen, QPoint at, QSize frame)
{
    QByteArray bytes = gifBytes(frame.width(), frame.height(), 1, screen);
    const qsizetype descriptor = 13 + 3 * 128;
    qToLittleEndian(quint16(at.x()), bytes.data() + descriptor + 1);
    qToLittleEndian(quint16(at.y()), bytes.data() + descriptor + 3);
    return bytes;
}

// Where each frame of a GIF made by gifBytes begins (its descriptor's ','),
// the frames being of one size.
inline qsizetype gifFrameStart(const QByteArray &gif, int frames, int frame)
{
    const qsizetype first = 13 + 3 * 128;
    return first + (gif.size() - 1 - first) / frames * frame;
}

// A BMP of 32 bits a pixel coded as BI_ALPHABITFIELDS (compression 6): its
// four masks after a BITMAPINFOHEADER, then its rows. A coding some Windows
// CE tools wrote, which neither Qt's reader nor most others decode.
inline QByteArray alphaBitfieldsBmp(int width, int height)
{
    const auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    const QByteArray masks = le32(0x00ff0000) + le32(0x0000ff00) + le32(0x000000ff) + le32(0xff000000);
    QByteArray pixels(qsizetype(width) * height * 4, '\x7f');
    const quint32 at = 14 + 40 + quint32(masks.size());
    const QByteArray info = le32(40) + le32(quint32(width)) + le32(quint32(height)) + QByteArray("\x01\x00\x20\x00", 4)
        + le32(6) + le32(quint32(pixels.size())) + le32(2835) + le32(2835) + le32(0) + le32(0);
    return QByteArray("BM") + le32(at + quint32(pixels.size())) + le32(0) + le32(at) + info + masks + pixels;
}

// An animation made by gifAnimation cut inside the data of the frame that
// begins after `percent` % of its bytes: a copy broken off in the middle of
// a frame. (Cut between two frames, an animation is as whole as one that
// ends there: its reader reads every frame it begins whole.)
inline QByteArray gifCutInFrame(const QByteArray &animation, int percent)
{
    // Each frame: its control extension (8 bytes), its descriptor (10), its
    // code size (1), then its first sub-block's length and codes.
    const qsizetype frame = animation.indexOf(QByteArray("\x21\xf9\x04", 3), animation.size() * percent / 100);
    return frame < 0 ? animation.left(animation.size() * percent / 100) : animation.left(frame + 8 + 10 + 1 + 3);
}

// A photo cut at 60 % of its bytes, as an interrupted copy leaves it.
inline QByteArray cutShort(const QByteArray &bytes)
{
    return TestPictures::cutAt(bytes, 60);
}

}
