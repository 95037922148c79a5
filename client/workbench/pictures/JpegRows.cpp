#include "workbench/pictures/JpegRows.h"

#include <QtGlobal>

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE declared first

#include <jpeglib.h>

#include <jerror.h>

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back to the call that began the work. Its warnings come to
// emit_message; two of them say that the file's data ended early.
struct ErrorJump
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    // The entropy-coded data of a scan ended before its last block: libjpeg
    // fills the blocks after it with nothing (grey).
    bool dataRanOut = false;
    // The file ended without its end marker (libjpeg went on as if it had
    // found one).
    bool fileEnded = false;
};

[[noreturn]] void jumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorJump *>(info->err)->jump, 1);
}

void noteWarning(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // a trace message
    auto *error = reinterpret_cast<ErrorJump *>(info->err);
    ++error->manager.num_warnings;
    if (error->manager.msg_code == JWRN_HIT_MARKER)
        error->dataRanOut = true;
    else if (error->manager.msg_code == JWRN_JPEG_EOF)
        error->fileEnded = true;
}

void stayQuiet(j_common_ptr) { }

// Whether the file's data ended before the picture did, by what libjpeg said
// while reading it. A file of several scans (`multiScan`) is read whole before
// its first row is decoded; one of a single scan once its last row is.
bool cutShort(const jpeg_decompress_struct &info, const ErrorJump &error, bool multiScan)
{
    if (error.dataRanOut)
        return true;
    if (!error.fileEnded)
        return false;
    // The file ended with no end marker. Arithmetic-coded data run on into
    // zeros there without a word: what was read tells nothing.
    if (info.arith_code)
        return true;
    // A single Huffman-coded scan that never ran out of data holds every
    // block: only the end marker was missing.
    if (!multiScan)
        return false;
    // With several scans the file may have ended between two of them. A
    // sequential picture gives each component all its data in one scan, and
    // libjpeg keeps a component's quantization table from the first scan
    // that holds it: a component without one never had its scan.
    if (!info.progressive_mode) {
        for (int c = 0; c < info.num_components; ++c)
            if (!info.comp_info[c].quant_table)
                return true;
        return false;
    }
    // A progressive picture is whole once each coefficient of each component
    // has come to its full precision (its last successive approximation).
    // One whose last pass leaves low bits never does: it is refused, as the
    // data cannot tell such a file from one whose last pass is missing.
    if (!info.coef_bits)
        return true;
    for (int c = 0; c < info.num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (info.coef_bits[c][k] != 0)
                return true;
    return false;
}

// Whether a header just read claims no picture, or one its data cannot
// hold. Each 8 × 8 block of the picture takes at least one bit of Huffman
// coded data: a file with fewer bytes after its header claims a picture it
// does not hold (libjpeg would make up the missing rows in grey, a whole
// frame of them, taking as long as a real photo). Arithmetic coding has no
// such floor.
bool claimsMoreThanItHolds(const jpeg_decompress_struct &info)
{
    if (info.image_width == 0 || info.image_height == 0)
        return true;
    const qint64 blocks = (qint64(info.image_width) + 7) / 8 * ((qint64(info.image_height) + 7) / 8);
    return !info.arith_code && qint64(info.src->bytes_in_buffer) < blocks / 8;
}

// Pixels as QImage::Format_RGB32 holds them: one 32-bit word 0xffRRGGBB.
constexpr J_COLOR_SPACE rgb32 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;

// Rows asked of libjpeg at a time (it gives one band of 8 or 16 at most).
constexpr int rowsAtOnce = 16;
// Rows decoded between two wakes of the threads waiting for them.
constexpr int rowsPerWake = 32;

}

struct JpegRows::Decoder
{
    jpeg_decompress_struct info{};
    ErrorJump error{};
};

JpegRows::Opened JpegRows::open(QByteArray bytes, qint64 maxPixels)
{
    if (bytes.size() < 4 || uchar(bytes.at(0)) != 0xff || uchar(bytes.at(1)) != 0xd8)
        return {};
    auto decoder = std::make_unique<Decoder>();
    jpeg_decompress_struct &info = decoder->info;
    info.err = jpeg_std_error(&decoder->error.manager);
    decoder->error.manager.error_exit = jumpOut;
    decoder->error.manager.emit_message = noteWarning;
    decoder->error.manager.output_message = stayQuiet;
    if (setjmp(decoder->error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return {Header::Unreadable, nullptr};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    const int headerRead = jpeg_read_header(&info, TRUE);
    const Header header = [&] {
        if (headerRead != JPEG_HEADER_OK || claimsMoreThanItHolds(info))
            return Header::Unreadable;
        if (qint64(info.image_width) * qint64(info.image_height) > maxPixels)
            return Header::TooLarge;
        if (info.jpeg_color_space != JCS_YCbCr && info.jpeg_color_space != JCS_GRAYSCALE
            && info.jpeg_color_space != JCS_RGB)
            return Header::Other;
        return Header::Rows;
    }();
    if (header != Header::Rows) {
        jpeg_destroy_decompress(&info);
        return {header, nullptr};
    }
    info.out_color_space = rgb32;
    const QSize size(int(info.image_width), int(info.image_height));
    return {Header::Rows, std::unique_ptr<JpegRows>(new JpegRows(std::move(bytes), std::move(decoder), size))};
}

JpegRows::Wholeness JpegRows::wholeness(const QByteArray &bytes)
{
    if (bytes.size() < 4 || uchar(bytes.at(0)) != 0xff || uchar(bytes.at(1)) != 0xd8)
        return Wholeness::NoJpeg;
    Decoder decoder;
    jpeg_decompress_struct &info = decoder.info;
    const ErrorJump &error = decoder.error;
    info.err = jpeg_std_error(&decoder.error.manager);
    decoder.error.manager.error_exit = jumpOut;
    decoder.error.manager.emit_message = noteWarning;
    decoder.error.manager.output_message = stayQuiet;
    // Set after the jump point and read after a jump back: volatile.
    volatile bool whole = false;
    if (setjmp(decoder.error.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()),
                     static_cast<unsigned long>(bytes.size()));
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK && !claimsMoreThanItHolds(info)) {
            info.scale_num = 1;
            info.scale_denom = 8;
            info.dct_method = JDCT_IFAST;
            info.do_fancy_upsampling = FALSE;
            if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
                info.out_color_space = JCS_CMYK;
            jpeg_start_decompress(&info);
            const bool multiScan = jpeg_has_multiple_scans(&info);
            // A file of several scans has been read to its end by now.
            if (!(multiScan && cutShort(info, error, multiScan))) {
                // One row of the picture at an eighth of its size, from
                // libjpeg's own memory: every bit of the data is still read,
                // the pixels are barely computed.
                JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                           info.output_width * JDIMENSION(info.output_components), 1);
                while (info.output_scanline < info.output_height && !error.dataRanOut) {
                    if (jpeg_read_scanlines(&info, row, 1) == 0)
                        break;
                }
                if (info.output_scanline == info.output_height && !error.dataRanOut) {
                    jpeg_finish_decompress(&info);
                    whole = multiScan || !cutShort(info, error, false);
                }
            }
        }
    }
    jpeg_destroy_decompress(&info);
    return whole ? Wholeness::Whole : Wholeness::Broken;
}

JpegRows::JpegRows(QByteArray bytes, std::unique_ptr<Decoder> decoder, QSize size)
    : m_bytes(std::move(bytes))
    , m_decoder(std::move(decoder))
    , m_size(size)
    , m_firstWanted(size.height())
{
}

JpegRows::~JpegRows()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    else if (m_decoder)
        jpeg_destroy_decompress(&m_decoder->info); // never started
}

void JpegRows::start()
{
    m_pixels = QImage(m_size, QImage::Format_RGB32);
    if (m_pixels.isNull()) {
        // No memory for the pixels: a picture that came to nothing.
        jpeg_destroy_decompress(&m_decoder->info);
        m_decoder.reset();
        publish(0, true, false);
        return;
    }
    m_firstRow = m_pixels.bits();
    m_stride = m_pixels.bytesPerLine();
    m_thread = std::thread([this] { decode(); });
}

void JpegRows::decode()
{
    jpeg_decompress_struct &info = m_decoder->info;
    const ErrorJump &error = m_decoder->error;
    // Set after the jump point and read after a jump back: volatile.
    volatile bool whole = false;
    volatile int rowsDone = 0;
    if (setjmp(m_decoder->error.jump) == 0) {
        jpeg_start_decompress(&info);
        const bool multiScan = jpeg_has_multiple_scans(&info);
        // A file of several scans has been read to its end by now.
        if (int(info.output_width) == m_size.width() && int(info.output_height) == m_size.height()
            && info.output_components == 4 && !(multiScan && cutShort(info, error, multiScan))) {
            JSAMPROW rows[rowsAtOnce];
            while (info.output_scanline < info.output_height && !m_stop) {
                const int at = int(info.output_scanline);
                const int count = std::min<int>(rowsAtOnce, m_size.height() - at);
                for (int i = 0; i < count; ++i)
                    rows[i] = m_firstRow + qsizetype(at + i) * m_stride;
                // No rows from data in memory, or rows past the end of the
                // data, made up: nothing more will come.
                if (jpeg_read_scanlines(&info, rows, JDIMENSION(count)) == 0 || error.dataRanOut)
                    break;
                rowsDone = int(info.output_scanline);
                publish(rowsDone, false, false);
            }
            if (rowsDone == m_size.height()) {
                jpeg_finish_decompress(&info);
                // Of several scans all was said before the first row (and
                // what told it is gone now); a single one has been read to
                // its end only now.
                whole = multiScan || !cutShort(info, error, false);
            }
        }
    }
    jpeg_destroy_decompress(&info);
    m_decoder.reset();
    publish(rowsDone, true, whole);
}

void JpegRows::publish(int rowsDone, bool ended, bool whole)
{
    m_rowsDone.store(rowsDone);
    // The waiters are woken in batches of rows, not at every band libjpeg
    // gives: each wake of a waiting thread costs a switch of threads.
    if (!ended && (rowsDone <= m_firstWanted.load() || rowsDone - m_rowsWoken < rowsPerWake))
        return;
    m_rowsWoken = rowsDone;
    const std::lock_guard<std::mutex> hold(m_lock);
    if (ended) {
        m_ended = true;
        m_whole = whole;
    }
    for (Waiter *waiter : m_waiters) {
        if (ended || waiter->row < rowsDone)
            waiter->woken.notify_one();
    }
}

const QRgb *JpegRows::row(int y)
{
    if (y < 0 || y >= m_size.height())
        return nullptr;
    if (m_rowsDone.load() <= y) {
        std::unique_lock<std::mutex> hold(m_lock);
        if (m_rowsDone.load() <= y && !m_ended) {
            // Once this waiter is in m_firstWanted, either the decoding
            // thread sees it after storing the rows it decodes, or this
            // thread sees those rows before it waits.
            Waiter waiter;
            waiter.row = y;
            m_waiters.push_back(&waiter);
            m_firstWanted.store(std::min(m_firstWanted.load(), y));
            waiter.woken.wait(hold, [&] { return m_rowsDone.load() > y || m_ended; });
            m_waiters.erase(std::find(m_waiters.begin(), m_waiters.end(), &waiter));
            int first = m_size.height();
            for (const Waiter *other : m_waiters)
                first = std::min(first, other->row);
            m_firstWanted.store(first);
        }
        if (m_rowsDone.load() <= y)
            return nullptr;
    }
    return reinterpret_cast<const QRgb *>(m_firstRow + qsizetype(y) * m_stride);
}

bool JpegRows::finish()
{
    if (m_thread.joinable())
        m_thread.join();
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_ended && m_whole;
}
