#pragma once

#include "import/ByteSource.h"

#include <QByteArray>
#include <QByteArrayView>

// A window that moves forward over the bytes [begin, end) of a source, one
// piece at a time, through one reused buffer (bytes in memory are looked at
// where they lie). A reader works on the window while it is hot, keeps the tail
// it could not finish yet (a line, an element cut at the window's end) and
// moves on: the tail stays in front of the next piece.
//
// A tail as long as the window makes the next read at least as long as the
// tail, so the window grows geometrically and a line or an element of any
// length costs linear time.
class PieceReader
{
public:
    PieceReader(ByteSource &source, qint64 begin, qint64 end, qsizetype pieceSize);

    // The bytes held now; they stay valid until the next advance().
    QByteArrayView window() const { return m_window; }
    // Where the window begins in the source.
    qint64 offset() const { return m_next - m_window.size(); }
    // True when the window reaches the end: nothing follows it.
    bool final() const { return m_final; }
    // Keeps the window from `keep` on and reads what follows behind it.
    void advance(qsizetype keep);

private:
    void fill(qsizetype kept);

    ByteSource &m_source;
    qint64 m_next; // source position of the first byte not yet held
    qint64 m_end;
    qsizetype m_pieceSize;
    QByteArray m_buffer;
    QByteArrayView m_window;
    bool m_final = false;
};
