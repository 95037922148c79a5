#pragma once

#include <QByteArray>
#include <QSize>

// A seller's PNG, GIF or BMP read to its end, every bit of its data, without
// ever holding the picture: a row (or a GIF's code table) at a time, so that a
// photo of 8000 × 6000 is read in the memory of one of its rows. Qt's readers
// would hold the whole picture, refuse one above their allocation limit
// unread, and hand back the part they read of a GIF or a BMP cut short.
namespace PhotoReads {

struct Read
{
    enum class Outcome {
        NotThisKind, // the bytes are of another kind
        Whole, // every pixel of the picture is in its data
        Broken, // the data end before the picture does, or do not decode
        TooMuch, // read whole as far as `workLimit` pixels, which it claims more than
    };
    Outcome outcome = Outcome::NotThisKind;
    // The picture's size, as its header gives it; an animation's, as large as
    // its largest frame.
    QSize size;
};

// The pixels read before a picture still whole is given up as TooMuch: the
// work of a picture far above any the workbench uses (a few seconds). One
// that breaks off before it is Broken, whatever size it claims. The count is
// of one picture: of an interlaced PNG, one pass; of an animated GIF, one
// frame (an animation of many frames is no larger than its largest).
constexpr qint64 workLimit = 160'000'000;

// Each of these takes a while for a large picture: for a worker thread.
Read png(const QByteArray &bytes, qint64 limit = workLimit);
Read gif(const QByteArray &bytes, qint64 limit = workLimit);
Read bmp(const QByteArray &bytes);

}
