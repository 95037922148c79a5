#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A JPEG decoded on a thread of its own, its rows handed out as they come, so
// that work on the first rows (writing them into a PNG on several threads)
// runs beside the decoding of the rest. The decoding never waits for anyone:
// it runs ahead of the threads that take the rows, and a thread waits only
// for a row not decoded yet. Decodes the JPEGs a camera or a shop writes
// (YCbCr, greyscale or RGB, baseline or progressive) into opaque 32-bit
// pixels, the pixels Qt's own reader gives without its optional transforms;
// anything else (CMYK) is for Qt's reader: open() gives no rows for it.
//
// A file whose data end before the picture does (a copy broken off part way)
// is broken: libjpeg would make the rows past the end up in grey. No such row
// is handed out, and finish() says the picture was not whole.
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
    // Whether a JPEG holds its picture whole: its header, and every bit of
    // its data read (decoded at an eighth of its size, whatever its colours,
    // CMYK too). Broken: a JPEG that does not decode, claims more than its
    // data holds, or whose data end before the picture does. Takes a while
    // for a large photo: for a worker thread.
    enum class Wholeness {
        NoJpeg,
        Whole,
        Broken,
    };
    static Wholeness wholeness(const QByteArray &bytes);
    // Stops the decoding, if it is still going, and waits for its thread.
    ~JpegRows();
    JpegRows(const JpegRows &) = delete;
    JpegRows &operator=(const JpegRows &) = delete;

    QSize size() const { return m_size; }

    // Makes room for the pixels and starts decoding; every row afterwards
    // comes from row().
    void start();
    // Row `y` as 0xffRRGGBB pixels once it is decoded (waiting for it), or
    // null when the picture turned out broken before it. Any thread.
    const QRgb *row(int y);
    // Bytes from one row to the next, once started: the rows lie one after
    // another, each where row() gives it.
    qsizetype stride() const { return m_stride; }
    // Waits for the end of the decoding; whether every row was decoded whole
    // from the file's own data.
    bool finish();

private:
    struct Decoder;
    // A thread waiting for a row, woken once that row is there.
    struct Waiter
    {
        int row = 0;
        std::condition_variable woken;
    };
    JpegRows(QByteArray bytes, std::unique_ptr<Decoder> decoder, QSize size);
    // The decoding thread's work, from start to end.
    void decode();
    // Says that the rows above `rowsDone` are there: the waiters for them are
    // woken when a batch of rows has come since the last wake, or at once
    // when `ended`.
    void publish(int rowsDone, bool ended, bool whole);

    QByteArray m_bytes;
    std::unique_ptr<Decoder> m_decoder;
    QSize m_size;
    QImage m_pixels;
    uchar *m_firstRow = nullptr; // of m_pixels, taken before the decoding thread starts
    qsizetype m_stride = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop = false; // the rows are no longer wanted
    std::atomic<int> m_rowsDone = 0; // rows decoded, read without the lock
    std::atomic<int> m_firstWanted; // the lowest row a thread waits for; past the last row when none
    int m_rowsWoken = 0; // m_rowsDone at the last wake; by the decoding thread only
    std::mutex m_lock;
    std::vector<Waiter *> m_waiters; // under m_lock
    bool m_ended = false; // under m_lock
    bool m_whole = false; // under m_lock
};
