// The text reader: .txt and .csv sheets, one product per line, the title first
// and eight fixed comma-separated fields at the end of the line. A sheet is
// UTF-8, or GB18030 as a spreadsheet program on a Chinese system saves it; the
// header line such a program's users write first is no product.

#include "import/ImportParser.h"
#include "import/PieceReader.h"

#include <QStringDecoder>

#include <utility>

namespace ImportParser {

namespace {

constexpr QByteArrayView utf8Mark("\xEF\xBB\xBF");

// What a text sheet's bytes are read as.
enum class TextEncoding { Utf8, Gb18030 };

// What the reader of one text sheet keeps from line to line.
struct TextSheet
{
    TextPool pool;
    bool firstLine = true;
};

// Keeps a line when it has a title and an offer ID.
void keepRow(RowSink &sink, std::array<QString, 9> &values)
{
    if (!values[0].isEmpty() && !values[1].isEmpty())
        sink.add(rowFrom(std::move(values)));
}

// The header line of an exported sheet, perhaps behind a byte order mark: its
// title and offer-ID fields are their columns' labels.
bool isHeaderLine(const std::array<QString, 9> &values)
{
    QStringView title = values[0];
    if (title.startsWith(QChar(0xFEFF)))
        title = trimSpaces(title.sliced(1));
    return title == u"标题" && values[1] == u"产品ID";
}

void readTextLine(QStringView line, TextSheet &sheet, RowSink &sink)
{
    line = trimSpaces(line);
    if (line.isEmpty())
        return;
    const bool first = std::exchange(sheet.firstLine, false);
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
        values[field] = sheet.pool.text(field, trimSpaces(line.sliced(begin, end - begin)));
    }
    if (first && isHeaderLine(values))
        return;
    keepRow(sink, values);
}

// Reads the lines of `text` into `sink`.
void readTextLines(QStringView text, TextSheet &sheet, RowSink &sink)
{
    qsizetype pos = 0;
    while (true) {
        const qsizetype lineFeed = text.indexOf(u'\n', pos);
        QStringView line = text.sliced(pos, (lineFeed < 0 ? text.size() : lineFeed) - pos);
        // CR LF ends a line like LF; a carriage return alone stays in its line.
        if (lineFeed >= 0 && line.endsWith(u'\r'))
            line.chop(1);
        readTextLine(line, sheet, sink);
        if (lineFeed < 0)
            break;
        pos = lineFeed + 1;
    }
}

// Decodes `bytes` into `buffer`, whose storage serves call after call; the
// view lies at the buffer's start. Stateless: a sequence cut off at the end is
// invalid, not left pending.
QStringView decodeInto(QStringDecoder &decoder, QByteArrayView bytes, QString &buffer)
{
    const qsizetype needed = decoder.requiredSpace(bytes.size());
    if (buffer.size() < needed)
        buffer.resize(needed);
    QChar *begin = buffer.data();
    return QStringView(begin, decoder.appendToBuffer(begin, bytes) - begin);
}

QStringDecoder utf8Decoder()
{
    return QStringDecoder(QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
}

QStringDecoder gb18030Decoder()
{
    return QStringDecoder("GB18030", QStringDecoder::Flag::Stateless);
}

// Reads a text sheet from the top in `encoding`. With `strict`, it stops at
// the first piece that holds a sequence invalid in that encoding, before any
// row of that piece is handed over, and returns false.
bool readTextSheet(ByteSource &source, RowCounter &counter, qsizetype pieceSize, TextEncoding encoding,
                   bool strict)
{
    // Each piece ends after its last line feed, so that no line and no
    // character is cut (a line feed is part of no longer sequence in either
    // encoding); a line may start with a byte order mark, and keeps it.
    QString text;
    TextSheet sheet;
    PieceReader reader(source, 0, source.size(), pieceSize);
    while (true) {
        const QByteArrayView window = reader.window();
        const qsizetype cut = reader.final() ? window.size() : window.lastIndexOf('\n') + 1;
        if (cut > 0) {
            QStringDecoder decoder = encoding == TextEncoding::Utf8 ? utf8Decoder() : gb18030Decoder();
            if (!decoder.isValid())
                return false;
            const QStringView lines = decodeInto(decoder, window.first(cut), text);
            if (strict && decoder.hasError())
                return false;
            readTextLines(lines, sheet, counter);
        }
        if (reader.final())
            return true;
        counter.estimate(reader.offset() + cut, source.expectedSize());
        reader.advance(cut);
    }
}

}

QStringView decodeUtf8(QByteArrayView bytes, QString &buffer)
{
    QStringDecoder decoder = utf8Decoder();
    return decodeInto(decoder, bytes, buffer);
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

QString decodeText(QByteArrayView bytes)
{
    QStringDecoder utf8 = utf8Decoder();
    QString text = utf8.decode(bytes);
    if (!utf8.hasError() || bytes.startsWith(utf8Mark))
        return text;
    QStringDecoder gb18030 = gb18030Decoder();
    if (!gb18030.isValid())
        return text;
    QString other = gb18030.decode(bytes);
    return gb18030.hasError() ? text : other;
}

QList<ProductRow> parseText(QStringView text)
{
    RowList list;
    TextSheet sheet;
    readTextLines(text, sheet, list);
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
    // The encoding is decided for the whole file: UTF-8 when it is UTF-8
    // throughout (or says so with a byte order mark), else GB18030 when it is
    // that, else UTF-8 with its broken sequences replaced. A sheet found not
    // to be UTF-8 part way is read again from the top, its rows taken back.
    RowCounter counter(sink);
    char head[3] = {};
    const bool marked = source.read(0, head, 3) == 3 && QByteArrayView(head, 3) == utf8Mark;
    if (readTextSheet(source, counter, pieceSize, TextEncoding::Utf8, !marked))
        return;
    counter.restart();
    if (readTextSheet(source, counter, pieceSize, TextEncoding::Gb18030, true))
        return;
    counter.restart();
    readTextSheet(source, counter, pieceSize, TextEncoding::Utf8, false);
}

}
