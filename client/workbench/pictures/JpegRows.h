#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <condition_variable>
#include <memory>
#include <mutex>

// A JPEG decoded as its rows are asked for, so that work on the first rows
// (writing them into a PNG on several threads) runs beside the decoding of
// the rest. There is no decoding thread of its own: a thread that asks for a
// row not yet there decodes up to it while no other thread is decoding, and
// waits for the rows otherwise. The threads that work on the rows thus take
// turns at the decoding and never stand idle beside it, so a busy machine
// gives the work no fewer threads than the rows need. Decodes the JPEGs a camera or a shop writes (YCbCr,
// greyscale or RGB, baseline or progressive) into opaque 32-bit pixels, the
// pixels Qt's own reader gives without its optional transforms; anything else
// (CMYK) is for Qt's reader: open() gives no rows for it.
class JpegRows
{
public:
    // What the header says of the bytes.
    enum class Header {
        Rows, // a JPEG this decodes: its rows come from `rows`
        Other, // no JPEG, or one for Qt's reader (CMYK)
        TooLarge, // a JPEG of more than the pixels allowed
        Unreadable, // a broken JPEG, or one whose data is too short to hold the picture it claims
    };
    struct Opened
    {
        Header header = Header::Other;
        std::unique_ptr<JpegRows> rows; // with Header::Rows only
    };
    // The header read, nothing decoded and no pixels allocated yet; rows only
    // for a picture of at most `maxPixels` pixels.
    static Opened open(QByteArray bytes, qint64 maxPixels);
    ~JpegRows();
    JpegRows(const JpegRows &) = delete;
    JpegRows &operator=(const JpegRows &) = delete;

    QSize size() const { return m_size; }

    // Makes room for the pixels; every row afterwards comes from row().
    void start();
    // Row `y` as 0xffRRGGBB pixels once it is decoded (decoding up to it, or
    // waiting for the thread that does), or null when the picture turned out
    // broken before it. Any thread.
    const QRgb *row(int y);
    // Bytes from one row to the next, once started: the rows lie one after
    // another, each where row() gives it.
    qsizetype stride() const { return m_stride; }
    // Decodes whatever is left; whether every row was decoded whole.
    bool finish();

private:
    struct Decoder;
    JpegRows(QByteArray bytes, std::unique_ptr<Decoder> decoder, QSize size);
    // Decodes rows until row `y` is there or the picture ends; called by one
    // thread at a time, without m_lock.
    void decodeUpTo(int y);
    void endDecoding(bool whole);

    QByteArray m_bytes;
    std::unique_ptr<Decoder> m_decoder;
    QSize m_size;
    QImage m_pixels;
    uchar *m_firstRow = nullptr; // of m_pixels, taken before the decoding thread starts
    qsizetype m_stride = 0;
    bool m_decompressing = false; // by the decoding thread only
    std::mutex m_lock;
    std::condition_variable m_rowsCame;
    int m_rowsDone = 0; // under m_lock
    bool m_decoding = false; // a thread is decoding; under m_lock
    bool m_ended = false; // under m_lock
    bool m_whole = false; // under m_lock
};
