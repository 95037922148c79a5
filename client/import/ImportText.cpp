// The text reader: .txt and .csv sheets, one product per line, the title first
// and eight fixed comma-separated fields at the end of the line.

#include "import/ImportParser.h"
#include "import/PieceReader.h"

#include <QStringDecoder>

namespace ImportParser {

namespace {

// Keeps a line when it has a title and an offer ID.
void keepRow(RowSink &sink, std::array<QString, 9> &values)
{
    if (!values[0].isEmpty() && !values[1].isEmpty())
        sink.add(rowFrom(std::move(values)));
}

void readTextLine(QStringView line, TextPool &pool, RowSink &sink)
{
    line = trimSpaces(line);
    if (line.isEmpty())
        return;
    // The last eight fields are fixed; everything before them is the title.
    qsizetype commas[8];
    int found = 0;
    for (qsizetype i = line.size() - 1; i >= 0 && found < 8; --i) {
        if (line[i] == u',')
            commas[found++] = i;
    }
    if (found < 8)
        return;
    std::array<QString, 9> values;
    values[0] = trimSpaces(line.first(commas[7])).toString();
    for (int field = 1; field <= 8; ++field) {
        const qsizetype begin = commas[8 - field] + 1;
        const qsizetype end = field == 8 ? line.size() : commas[7 - field];
        values[field] = pool.text(field, trimSpaces(line.sliced(begin, end - begin)));
    }
    keepRow(sink, values);
}

// Reads the lines of `text` into `sink`.
void readTextLines(QStringView text, TextPool &pool, RowSink &sink)
{
    qsizetype pos = 0;
    while (true) {
        const qsizetype lineFeed = text.indexOf(u'\n', pos);
        QStringView line = text.sliced(pos, (lineFeed < 0 ? text.size() : lineFeed) - pos);
        // CR LF ends a line like LF; a carriage return alone stays in its line.
        if (lineFeed >= 0 && line.endsWith(u'\r'))
            line.chop(1);
        readTextLine(line, pool, sink);
        if (lineFeed < 0)
            break;
        pos = lineFeed + 1;
    }
}

}

QStringView decodeUtf8(QByteArrayView bytes, QString &buffer)
{
    // Stateless: a sequence cut off at the end is invalid, not left pending.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const qsizetype needed = decoder.requiredSpace(bytes.size());
    if (buffer.size() < needed)
        buffer.resize(needed);
    QChar *begin = buffer.data();
    return QStringView(begin, decoder.appendToBuffer(begin, bytes) - begin);
}

QString TextPool::text(int column, QStringView text)
{
    if (column < 0 || column >= columns || text.isEmpty())
        return text.toString();
    QString &recent = m_recent[column * perColumn + (qHash(text) & (perColumn - 1))];
    if (recent != text)
        recent = text.toString();
    return recent;
}

QString decodeUtf8(QByteArrayView bytes)
{
    // QString::fromUtf8() would drop a leading byte order mark.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    // Stateless, so that a sequence cut off at the end becomes U+FFFD as it
    // does without the mark, instead of being dropped.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QList<ProductRow> parseText(QStringView text)
{
    RowList list;
    TextPool pool;
    readTextLines(text, pool, list);
    return list.rows;
}

QList<ProductRow> parseText(ByteSource &source, qsizetype pieceSize)
{
    RowList list;
    parseText(source, list, pieceSize);
    return list.rows;
}

void parseText(ByteSource &source, RowSink &sink, qsizetype pieceSize)
{
    // Each piece ends after its last line feed, so that no line and no UTF-8
    // sequence is cut; a line may start with a byte order mark, and keeps it.
    QString text;
    TextPool pool;
    RowCounter counter(sink);
    PieceReader reader(source, 0, source.size(), pieceSize);
    while (true) {
        const QByteArrayView window = reader.window();
        const qsizetype cut = reader.final() ? window.size() : window.lastIndexOf('\n') + 1;
        if (cut > 0)
            readTextLines(decodeUtf8(window.first(cut), text), pool, counter);
        if (reader.final())
            return;
        counter.estimate(reader.offset() + cut, source.expectedSize());
        reader.advance(cut);
    }
}

}
