#include "import/PieceReader.h"

#include <algorithm>
#include <cstring>

PieceReader::PieceReader(ByteSource &source, qint64 begin, qint64 end, qsizetype pieceSize)
    : m_source(source)
    , m_next(begin)
    , m_end(std::max(begin, std::min(end, source.size())))
    , m_pieceSize(std::max<qsizetype>(1, pieceSize))
{
    fill(0);
}

void PieceReader::advance(qsizetype keep)
{
    if (m_final)
        return;
    keep = std::clamp<qsizetype>(keep, 0, m_window.size());
    const qsizetype kept = m_window.size() - keep;
    if (const char *memory = m_source.memory()) {
        m_window = QByteArrayView(memory + (m_next - kept), kept);
    } else {
        // The kept tail moves to the front of the buffer.
        if (kept > 0 && keep > 0)
            std::memmove(m_buffer.data(), m_window.data() + keep, size_t(kept));
        m_window = QByteArrayView(m_buffer.constData(), kept);
    }
    fill(kept);
}

void PieceReader::fill(qsizetype kept)
{
    // At least a piece, and at least as much as is kept.
    const qint64 wanted = std::min<qint64>(std::max(m_pieceSize, kept), m_end - m_next);
    if (const char *memory = m_source.memory()) {
        m_window = QByteArrayView(memory + (m_next - kept), kept + wanted);
        m_next += wanted;
        m_final = m_next >= m_end;
        return;
    }
    if (m_buffer.size() < kept + wanted)
        m_buffer.resize(kept + wanted);
    char *into = m_buffer.data() + kept;
    qint64 got = 0;
    while (got < wanted) {
        const qint64 n = m_source.read(m_next + got, into + got, wanted - got);
        if (n <= 0)
            break;
        got += n;
    }
    m_next += got;
    // A read that comes short has met the end of the data.
    m_final = got < wanted || m_next >= m_end;
    m_window = QByteArrayView(m_buffer.constData(), kept + got);
}
