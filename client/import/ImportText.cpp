// The text reader: .txt and .csv sheets, one product per line, the title first
// and eight fixed comma-separated fields at the end of the line. A sheet is
// UTF-8, GB18030 as a spreadsheet program on a Chinese system saves it, or
// UTF-16 behind its byte order mark (a spreadsheet's "Unicode text"); a header
// line, wherever it stands (a banner or an empty line may come first), is no
// product. A sheet whose header line is tab-separated (what a spreadsheet
// program saves as "Unicode text") has its lines read cell by cell in the
// columns that header names.

#include "import/ImportParser.h"
#include "import/PieceReader.h"

#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace ImportParser {

namespace {

constexpr QByteArrayView utf8Mark("\xEF\xBB\xBF");
constexpr QByteArrayView utf16LeMark("\xFF\xFE");
constexpr QByteArrayView utf16BeMark("\xFE\xFF");

// What a text sheet's bytes are read as.
enum class TextEncoding { Utf8, Gb18030, Utf16Le, Utf16Be };

// What a byte order mark at the start of a sheet says, and how long it is;
// nothing without one.
struct Marked
{
    TextEncoding encoding;
    qsizetype length;
};
std::optional<Marked> byteOrderMark(QByteArrayView head)
{
    if (head.startsWith(utf8Mark))
        return Marked{TextEncoding::Utf8, utf8Mark.size()};
    if (head.startsWith(utf16LeMark))
        return Marked{TextEncoding::Utf16Le, utf16LeMark.size()};
    if (head.startsWith(utf16BeMark))
        return Marked{TextEncoding::Utf16Be, utf16BeMark.size()};
    return std::nullopt;
}

// Where each field stands in the lines of a tab-separated sheet, as its
// header line names the columns: the field of each cell, or -1 for a cell the
// header names no field for. A line needs every named cell.
struct TabColumns
{
    std::vector<int> fieldOfCell;
};

// What the reader of one text sheet keeps from line to line.
struct TextSheet
{
    TextPool pool;
    // The columns of the last tab-separated header line; none while the
    // sheet's lines are comma-separated.
    std::optional<TabColumns> tabs;
    // Whether a header line has decided the separator.
    bool decided = false;
};

// Keeps a line when it has a title and an offer ID.
void keepRow(RowSink &sink, std::array<QString, 9> &values)
{
    if (!values[0].isEmpty() && !values[1].isEmpty())
        sink.add(rowFrom(std::move(values)));
}

// The text of a header cell: a byte order mark before the line's first cell
// is no part of it.
QStringView headerCell(QStringView cell)
{
    if (cell.startsWith(QChar(0xFEFF)))
        cell = cell.sliced(1);
    return trimSpaces(cell);
}

// A header line, perhaps behind a byte order mark: its title and offer-ID
// fields are their columns' labels.
bool isHeaderLine(const std::array<QString, 9> &values)
{
    return headerCell(values[0]) == u"标题" && values[1] == u"产品ID";
}

// A tab-separated line without spaces at either end: a tab there is an empty
// field's edge, not space.
QStringView trimTabLine(QStringView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && line[begin] != u'\t' && TextRules::isSpaceOrTab(line[begin]))
        ++begin;
    while (end > begin && line[end - 1] != u'\t' && TextRules::isSpaceOrTab(line[end - 1]))
        --end;
    return line.sliced(begin, end - begin);
}

// Splits a comma-separated line into the title and the eight fixed fields at
// its end, each trimmed. False when the line has fewer than nine fields.
bool splitLine(QStringView line, TextPool &pool, std::array<QString, 9> &values)
{
    line = trimSpaces(line);
    // The last eight fields are fixed; everything before them is the title.
    qsizetype cuts[8];
    int found = 0;
    for (qsizetype i = line.size() - 1; i >= 0 && found < 8; --i) {
        if (line[i] == u',')
            cuts[found++] = i;
    }
    if (found < 8)
        return false;
    values[0] = trimSpaces(line.first(cuts[7])).toString();
    for (int field = 1; field <= 8; ++field) {
        const qsizetype begin = cuts[8 - field] + 1;
        const qsizetype end = field == 8 ? line.size() : cuts[7 - field];
        values[field] = pool.text(field, trimSpaces(line.sliced(begin, end - begin)));
    }
    return true;
}

// The columns a tab-separated line names when it is a header: one that labels
// a title and an offer-ID column. Labels may stand in any order, among cells
// of other names; the first cell of a label counts.
std::optional<TabColumns> tabHeader(QStringView line)
{
    // A cheap look first: most lines are products.
    if (!line.contains(u"产品ID"))
        return std::nullopt;
    TabColumns columns;
    std::array<bool, 9> named{};
    qsizetype last = -1;
    for (qsizetype begin = 0, cell = 0; begin <= line.size(); ++cell) {
        qsizetype end = line.indexOf(u'\t', begin);
        if (end < 0)
            end = line.size();
        const int field = int(headerLabels().indexOf(headerCell(line.sliced(begin, end - begin))));
        columns.fieldOfCell.push_back(-1);
        if (field >= 0 && !std::exchange(named[field], true)) {
            columns.fieldOfCell.back() = field;
            last = cell;
        }
        begin = end + 1;
    }
    if (!named[0] || !named[1])
        return std::nullopt;
    columns.fieldOfCell.resize(last + 1);
    return columns;
}

// Reads a tab-separated line (trimmed by trimTabLine) by its sheet's columns,
// each cell trimmed; cells past the named ones are no field. False when the
// line has fewer cells than the header names.
bool splitTabLine(QStringView line, const TabColumns &columns, TextPool &pool, std::array<QString, 9> &values)
{
    qsizetype begin = 0;
    for (const int field : columns.fieldOfCell) {
        if (begin > line.size())
            return false;
        qsizetype end = line.indexOf(u'\t', begin);
        if (end < 0)
            end = line.size();
        const QStringView cell = trimSpaces(line.sliced(begin, end - begin));
        if (field == 0)
            values[0] = cell.toString();
        else if (field > 0)
            values[field] = pool.text(field, cell);
        begin = end + 1;
    }
    return true;
}

// A comma-separated line: a product, a header, or nothing.
void readCommaLine(QStringView line, TextSheet &sheet, RowSink &sink)
{
    std::array<QString, 9> values;
    if (!splitLine(line, sheet.pool, values)) {
        // Too few comma-separated fields: the header of a sheet whose fields
        // tabs separate? Its lines are read by its columns from here on.
        // (Lines before it, a banner, gave no product either way.)
        if (!sheet.decided && line.contains(u'\t')) {
            if (std::optional<TabColumns> columns = tabHeader(trimTabLine(line))) {
                sheet.tabs = std::move(columns);
                sheet.decided = true;
            }
        }
        return;
    }
    if (isHeaderLine(values)) {
        sheet.decided = true;
        return;
    }
    keepRow(sink, values);
}

void readTextLine(QStringView line, TextSheet &sheet, RowSink &sink)
{
    const QStringView content = trimSpaces(line);
    if (content.isEmpty())
        return;
    // In a tab-separated sheet, a line with no tab between its fields is
    // comma-separated, as such lines were read before tabs were: a title and
    // an offer ID always have one between them in a tab-separated line.
    if (!sheet.tabs || !content.contains(u'\t')) {
        readCommaLine(line, sheet, sink);
        return;
    }
    const QStringView cells = trimTabLine(line);
    // The header of a table joined below names the columns from there on.
    if (std::optional<TabColumns> columns = tabHeader(cells)) {
        sheet.tabs = std::move(columns);
        return;
    }
    std::array<QString, 9> values;
    if (splitTabLine(cells, *sheet.tabs, sheet.pool, values))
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

// A byte order mark inside the text (a character U+FEFF) stays a character.
QStringDecoder decoderFor(TextEncoding encoding)
{
    constexpr auto flags = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
    switch (encoding) {
    case TextEncoding::Utf8:
        return utf8Decoder();
    case TextEncoding::Gb18030:
        return gb18030Decoder();
    case TextEncoding::Utf16Le:
        return QStringDecoder(QStringDecoder::Utf16LE, flags);
    case TextEncoding::Utf16Be:
        return QStringDecoder(QStringDecoder::Utf16BE, flags);
    }
    Q_UNREACHABLE();
}

// Where the piece `window` (at `offset` from the text's start) is cut so that
// it ends after its last line feed: no line and no character is cut. A line
// feed is part of no longer sequence in UTF-8 or GB18030; in UTF-16 it is the
// code unit 0x000A at an even offset.
qsizetype lineCut(QByteArrayView window, qint64 offset, TextEncoding encoding)
{
    const bool littleEndian = encoding == TextEncoding::Utf16Le;
    if (!littleEndian && encoding != TextEncoding::Utf16Be)
        return window.lastIndexOf('\n') + 1;
    for (qsizetype i = window.size() - 2 - ((offset + window.size()) & 1); i >= 0; i -= 2) {
        const char low = window[i + (littleEndian ? 0 : 1)];
        const char high = window[i + (littleEndian ? 1 : 0)];
        if (low == '\n' && high == 0)
            return i + 2;
    }
    return 0;
}

// Reads a text sheet in `encoding` from `begin` (after its byte order mark).
// With `strict`, it stops at the first piece that holds a sequence invalid in
// that encoding, before any row of that piece is handed over, and returns false.
bool readTextSheet(ByteSource &source, RowCounter &counter, qsizetype pieceSize, TextEncoding encoding, qint64 begin,
                   bool strict)
{
    // Each piece ends after its last line feed; a line may start with a byte
    // order mark, and keeps it.
    QString text;
    TextSheet sheet;
    PieceReader reader(source, begin, source.size(), pieceSize);
    while (true) {
        const QByteArrayView window = reader.window();
        const qsizetype cut = reader.final() ? window.size() : lineCut(window, reader.offset() - begin, encoding);
        if (cut > 0) {
            QStringDecoder decoder = decoderFor(encoding);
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
    if (const std::optional<Marked> mark = byteOrderMark(bytes))
        return decoderFor(mark->encoding).decode(bytes.sliced(mark->length));
    QStringDecoder utf8 = utf8Decoder();
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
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
    // The encoding is decided for the whole file: what a byte order mark
    // says (the mark itself is no text), else UTF-8 when it is UTF-8
    // throughout, else GB18030 when it is that, else UTF-8 with its broken
    // sequences replaced. A sheet found not to be UTF-8 part way is read
    // again from the top, its rows taken back.
    RowCounter counter(sink);
    char head[3] = {};
    const qint64 headSize = source.read(0, head, 3);
    if (const std::optional<Marked> mark = byteOrderMark(QByteArrayView(head, std::max<qint64>(0, headSize)))) {
        readTextSheet(source, counter, pieceSize, mark->encoding, mark->length, false);
        return;
    }
    if (readTextSheet(source, counter, pieceSize, TextEncoding::Utf8, 0, true))
        return;
    counter.restart();
    if (readTextSheet(source, counter, pieceSize, TextEncoding::Gb18030, 0, true))
        return;
    counter.restart();
    readTextSheet(source, counter, pieceSize, TextEncoding::Utf8, 0, false);
}

}
