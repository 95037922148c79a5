#pragma once

#include <QByteArray>

// A seller's PNG, GIF or BMP read to its end, every bit of its data, without
// ever holding the picture: a row (or a GIF's code table) at a time, so that a
// photo of 8000 × 6000 is read in the memory of one of its rows. Qt's readers
// would hold the whole picture, refuse one above their allocation limit
// unread, and hand back the part they read of a GIF or a BMP cut short.
//
// Each reads as Qt's reader of its kind does, which is what the workbench
// shows: whatever that reader takes is taken here (a GIF without its trailer,
// an RLE BMP without its end code once its last row is there), and whatever it
// never reads is not looked at (a GIF's frames after a byte that begins no
// block). Whether Qt's reader takes the header at all, and the size it shows,
// are asked of Qt's reader itself (PhotoCheck).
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
