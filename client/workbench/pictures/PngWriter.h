#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

// A PNG encoder for the large pictures the workbench makes (the long detail
// image, a video's letterboxed first frame). Every row is filtered with "Up";
// bands of rows are deflated on the thread pool at a fast level and joined
// into one zlib stream. A band whose rows all repeat the row above (a margin)
// is deflated once for all such bands. The file is an ordinary 8-bit PNG.
namespace PngWriter {

enum class Channels { Rgb, Rgba };

// Writes the bytes of row `y` (width × 3 or × 4 bytes, R G B [A]) to `out`.
// Called from several threads at once, a row maybe more than once.
using RowSource = std::function<void(int y, uchar *out)>;

// The PNG bytes of a picture given row by row; empty when it cannot be made.
// The bands are begun top to bottom, on the calling thread and the pool, by
// at most `maxThreads` threads at once (0: as many as the machine has); fewer
// leave room for a row source that is itself working, such as a decoder
// handing out rows as they come.
QByteArray encodeRows(int width, int height, Channels channels, const RowSource &row, int maxThreads = 0);

// The PNG bytes of `image` (any format); empty for a null image.
QByteArray encode(const QImage &image, Channels channels);

// "data:image/png;base64," and the standard Base64 text of `png`, written
// straight into the text in parallel pieces.
QString dataUrl(const QByteArray &png);

}
