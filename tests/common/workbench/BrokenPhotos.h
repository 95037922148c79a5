// Photos as cameras, shops and broken copies leave them, for the checks that
// keep a broken photo from being sent: JPEGs libjpeg writes as Qt's writer
// cannot (CMYK, one scan per component), and each kind of picture cut short.
#pragma once

#include "TestPictures.h"

#include <QByteArray>
#include <QImage>

#include <cstdio> // jpeglib.h needs FILE declared first
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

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

// A photo cut at 60 % of its bytes, as an interrupted copy leaves it.
inline QByteArray cutShort(const QByteArray &bytes)
{
    return TestPictures::cutAt(bytes, 60);
}

}
