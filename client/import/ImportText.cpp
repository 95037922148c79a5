// The text reader: .txt and .csv sheets, one product per line, the title first
// and eight fixed comma-separated fields at the end of the line. A sheet is
// UTF-8, GB18030 as a spreadsheet program on a Chinese system saves it, or
// UTF-16 behind its byte order mark (a spreadsheet's "Unicode text"); a header
// line, wherever it stands (a banner or an empty line may come first), is no
// product. A sheet whose header line is tab-separated (what a spreadsheet
// program saves as "Unicode text") has its lines read cell by cell in the
// columns that header names; so has a comma-separated sheet whose header line
// shows a spreadsheet program wrote it (cells past the nine, or the labels in
// another order), in its lines of the header's width.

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

// Where each field stands in the lines of a sheet read cell by cell, as its
// header line names the columns: the field of each cell, or -1 for a cell the
// header names no field for. A line needs every named cell. `width` is how
// many cells the header line has, those past the named ones too.
struct TabColumns
{
    std::vector<int> fieldOfCell;
    qsizetype width = 0;
};

// What the reader of one text sheet keeps from line to line.
struct TextSheet
{
    TextPool pool;
    // The columns of the last tab-separated header line; none while the
    // sheet's lines are comma-separated.
    std::optional<TabColumns> tabs;
    // The columns of the last comma-separated header line when a spreadsheet
    // program wrote it (see commaHeader); none while the lines are read with
    // the title first and the eight fixed fields last.
    std::optional<TabColumns> commaCells;
    // Whether a header line has decided the separator.
    bool decided = false;
    // The cells of the line being read cell by cell; the storage serves line
    // after line.
    std::vector<QString> cells;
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
    // Empty fields at the end of a line past the ninth are no data: a
    // spreadsheet program writes every line as wide as its widest, so a note
    // a seller put beside one row leaves an empty field at the end of every
    // other line. Counted, it would shift every field by one (the offer ID
    // into the title, the sales into the price). Nine fields stay: a product
    // may leave its last fields empty.
    // (The line is trimmed: an empty last field leaves a comma at its end.)
    if (line.endsWith(u',')) {
        for (qsizetype commas = line.count(u','); commas > 8; --commas) {
            const qsizetype last = line.lastIndexOf(u',');
            if (!trimSpaces(line.sliced(last + 1)).isEmpty())
                break;
            line = trimSpaces(line.first(last));
        }
    }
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

// The columns a line of cells separated by `separator` names when it is a
// header: one that labels a title and an offer-ID column. Labels may stand in
// any order, among cells of other names; the first cell of a label counts.
std::optional<TabColumns> headerColumns(QStringView line, QChar separator)
{
    // A cheap look first: most lines are products.
    if (!line.contains(u"产品ID"))
        return std::nullopt;
    TabColumns columns;
    std::array<bool, 9> named{};
    qsizetype last = -1;
    for (qsizetype begin = 0, cell = 0; begin <= line.size(); ++cell) {
        qsizetype end = line.indexOf(separator, begin);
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
    columns.width = qsizetype(columns.fieldOfCell.size());
    columns.fieldOfCell.resize(last + 1);
    return columns;
}

std::optional<TabColumns> tabHeader(QStringView line)
{
    return headerColumns(line, u'\t');
}

// A comma-separated header line (its labels hold no comma). The columns are
// kept to read the lines below cell by cell when a spreadsheet program wrote
// the sheet: the header is wider than the nine columns (the program writes
// every line as wide as its widest, a note beside one row included) or names
// the title and the offer ID elsewhere than first and second. Such a program
// puts a cell holding a comma in quotes. The header of the exported sheet
// itself (nine columns, the title first) keeps the lines read with the title
// first and the eight fixed fields last, a title's commas unquoted.
struct CommaHeader
{
    std::optional<TabColumns> cells;
};
std::optional<CommaHeader> commaHeader(QStringView line)
{
    std::optional<TabColumns> columns = headerColumns(trimSpaces(line), u',');
    if (!columns)
        return std::nullopt;
    const std::vector<int> &fields = columns->fieldOfCell;
    const bool exported = columns->width <= 9 && fields[0] == 0 && fields[1] == 1;
    return CommaHeader{exported ? std::nullopt : std::move(columns)};
}

// Splits a line a spreadsheet program wrote into its cells, which `separator`
// separates: a cell that starts with a double quote runs to the quote that
// closes it (two quotes in it stand for one), so it may hold the separator or
// a quote. A quote that opens a cell but is not closed at the cell's end is an
// ordinary character.
void splitQuotedCells(QStringView line, QChar separator, std::vector<QString> &cells)
{
    const auto isSpace = [separator](QChar c) { return c != separator && TextRules::isSpaceOrTab(c); };
    cells.clear();
    qsizetype begin = 0;
    while (true) {
        qsizetype end = -1;
        qsizetype open = begin;
        while (open < line.size() && isSpace(line[open]))
            ++open;
        if (open < line.size() && line[open] == u'"') {
            QString text;
            qsizetype at = open + 1;
            while (at < line.size()) {
                const qsizetype quote = line.indexOf(u'"', at);
                if (quote < 0)
                    break;
                text += line.sliced(at, quote - at);
                if (quote + 1 < line.size() && line[quote + 1] == u'"') {
                    text += u'"';
                    at = quote + 2;
                    continue;
                }
                // The closing quote: only spaces may stand between it and the
                // cell's end.
                qsizetype after = quote + 1;
                while (after < line.size() && isSpace(line[after]))
                    ++after;
                if (after == line.size() || line[after] == separator) {
                    cells.push_back(std::move(text));
                    end = after;
                }
                break;
            }
        }
        if (end < 0) {
            end = line.indexOf(separator, begin);
            if (end < 0)
                end = line.size();
            cells.push_back(line.sliced(begin, end - begin).toString());
        }
        if (end >= line.size())
            return;
        begin = end + 1;
    }
}

// The fields of a line split into `sheet.cells`, each from the cell its
// column names, trimmed.
void takeCells(const TabColumns &columns, TextSheet &sheet, std::array<QString, 9> &values)
{
    for (size_t cell = 0; cell < columns.fieldOfCell.size(); ++cell) {
        const int field = columns.fieldOfCell[cell];
        const QStringView text = trimSpaces(QStringView(sheet.cells[cell]));
        if (field == 0)
            values[0] = text.toString();
        else if (field > 0)
            values[field] = sheet.pool.text(field, text);
    }
}

// Reads a tab-separated line (trimmed by trimTabLine) by its sheet's columns;
// cells past the named ones are no field. False when the line has fewer cells
// than the header names.
bool splitTabLine(QStringView line, TextSheet &sheet, std::array<QString, 9> &values)
{
    splitQuotedCells(line, u'\t', sheet.cells);
    if (sheet.cells.size() < sheet.tabs->fieldOfCell.size())
        return false;
    takeCells(*sheet.tabs, sheet, values);
    return true;
}

// Reads a line of a comma-separated sheet a spreadsheet program wrote, cell by
// cell in its header's columns. False when the line is not as wide as the
// header: the program writes every line alike, so such a line is read as
// before, the title first and the eight fixed fields last.
bool splitCommaCells(QStringView line, TextSheet &sheet, std::array<QString, 9> &values)
{
    splitQuotedCells(trimSpaces(line), u',', sheet.cells);
    if (qsizetype(sheet.cells.size()) != sheet.commaCells->width)
        return false;
    takeCells(*sheet.commaCells, sheet, values);
    return true;
}

// A comma-separated line: a product, a header, or nothing.
void readCommaLine(QStringView line, TextSheet &sheet, RowSink &sink)
{
    // A header line is no product, however many cells it has or in what
    // order it names them.
    if (std::optional<CommaHeader> header = commaHeader(line)) {
        sheet.decided = true;
        // A tab-separated sheet's lines keep its columns.
        if (!sheet.tabs)
            sheet.commaCells = std::move(header->cells);
        return;
    }
    std::array<QString, 9> values;
    if (sheet.commaCells && splitCommaCells(line, sheet, values)) {
        keepRow(sink, values);
        return;
    }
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
    if (splitTabLine(cells, sheet, values))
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
