// The text reader: .txt and .csv sheets. A sheet is UTF-8, GB18030 as a
// spreadsheet program on a Chinese system saves it, or UTF-16 behind its byte
// order mark (a spreadsheet's "Unicode text"). Whether it is the 1688 export's
// own text or a sheet a spreadsheet program wrote is decided once, for the
// whole file (see readRecord):
// - the export's own text: one product per line, the title first and eight
//   fixed comma-separated fields at the end of the line, a double quote an
//   ordinary character. A header line, wherever it stands (a banner or an
//   empty line may come first), is no product; after a tab-separated header
//   line the lines are read cell by cell in the columns it names.
// - a spreadsheet program's sheet: records as RFC 4180 lays them out (quoted
//   cells, doubled quotes, line breaks inside quotes), all of one width, read
//   cell by cell in the columns its header names.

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
// header names the columns: the field of each cell, or -1 for a cell the
// header names no field for. A line needs every named cell. `width` is how
// many cells the header has, those past the named ones too.
struct Columns
{
    std::vector<int> fieldOfCell;
    qsizetype width = 0;
};

// What a text sheet is read as; see the top of this file.
enum class SheetKind { Export, Spreadsheet };

// What the reader of a spreadsheet program's sheet keeps from record to record.
struct Layout
{
    // The tab when the first line that is not blank holds one, else the comma.
    std::optional<QChar> separator;
    // How many cells each record has; -1 before the first.
    qsizetype width = -1;
    // The columns of the last header record; none above the first.
    std::optional<Columns> columns;
    // A record whose quoted cell goes on past the lines read so far.
    QString pending;
    // Whether the sheet left a spreadsheet program's layout: it is the
    // export's own text.
    bool broken = false;
    // Whether the last header has a labelled column of the seller's own (a
    // note), which no export's header has.
    bool ownColumn = false;
};

// What the reader of one text sheet keeps from line to line.
struct TextSheet
{
    SheetKind kind = SheetKind::Export;
    TextPool pool;
    // The export's own text: the columns of the last tab-separated header
    // line; none while the sheet's lines are comma-separated.
    std::optional<Columns> tabs;
    // The export's own text: whether a header line has decided the separator.
    bool decided = false;
    // A spreadsheet program's sheet.
    Layout layout;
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

// Splits a line of the export's own text into the title and the eight fixed
// fields at its end, each trimmed: the last eight comma-separated fields,
// whatever they hold (empty ones too), and everything before them the title,
// commas and all. False when the line has fewer than nine fields.
bool splitLine(QStringView line, TextPool &pool, std::array<QString, 9> &values)
{
    line = trimSpaces(line);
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

// The columns `count` header cells name (`cellAt` gives each): a header
// labels a title and an offer-ID column. Labels may stand in any order, among
// cells of other names; the first cell of a label counts. `named` is set to
// how many of the nine fields it labels.
template<typename CellAt>
std::optional<Columns> namedColumns(qsizetype count, CellAt cellAt, int &named)
{
    Columns columns;
    columns.fieldOfCell.assign(size_t(count), -1);
    std::array<bool, 9> labelled{};
    qsizetype last = -1;
    named = 0;
    for (qsizetype cell = 0; cell < count; ++cell) {
        const int field = int(headerLabels().indexOf(headerCell(cellAt(cell))));
        if (field >= 0 && !std::exchange(labelled[field], true)) {
            columns.fieldOfCell[size_t(cell)] = field;
            last = cell;
            ++named;
        }
    }
    if (!labelled[0] || !labelled[1])
        return std::nullopt;
    columns.width = count;
    columns.fieldOfCell.resize(size_t(last + 1));
    return columns;
}

// The columns a line of the export's own text names when it is a header, its
// cells separated by `separator` (a label holds no separator there).
std::optional<Columns> headerColumns(QStringView line, QChar separator)
{
    // A cheap look first: most lines are products.
    if (!line.contains(u"产品ID"))
        return std::nullopt;
    std::vector<QStringView> cells;
    for (qsizetype begin = 0;;) {
        qsizetype end = line.indexOf(separator, begin);
        if (end < 0)
            end = line.size();
        cells.push_back(line.sliced(begin, end - begin));
        if (end == line.size())
            break;
        begin = end + 1;
    }
    int named = 0;
    return namedColumns(
        qsizetype(cells.size()), [&](qsizetype cell) { return cells[size_t(cell)]; }, named);
}

std::optional<Columns> tabHeader(QStringView line)
{
    return headerColumns(line, u'\t');
}

// Splits a tab-separated line of the export's own text into its cells: a cell
// that starts with a double quote runs to the quote that closes it (two quotes
// in it stand for one), so it may hold a tab or a quote. A quote that opens a
// cell but is not closed at the cell's end is an ordinary character.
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
void takeCells(const Columns &columns, TextSheet &sheet, std::array<QString, 9> &values)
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

// A comma-separated line of the export's own text: a product, a header, or
// nothing.
void readCommaLine(QStringView line, TextSheet &sheet, RowSink &sink)
{
    // A header line is no product, however many cells it has or in what
    // order it names them.
    if (headerColumns(trimSpaces(line), u',')) {
        sheet.decided = true;
        return;
    }
    std::array<QString, 9> values;
    if (!splitLine(line, sheet.pool, values)) {
        // Too few comma-separated fields: the header of a sheet whose fields
        // tabs separate? Its lines are read by its columns from here on.
        // (Lines before it, a banner, gave no product either way.)
        if (!sheet.decided && line.contains(u'\t')) {
            if (std::optional<Columns> columns = tabHeader(trimTabLine(line))) {
                sheet.tabs = std::move(columns);
                sheet.decided = true;
            }
        }
        return;
    }
    keepRow(sink, values);
}

// A line of the export's own text.
void readExportLine(QStringView line, TextSheet &sheet, RowSink &sink)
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
    if (std::optional<Columns> columns = tabHeader(cells)) {
        sheet.tabs = std::move(columns);
        return;
    }
    std::array<QString, 9> values;
    if (splitTabLine(cells, sheet, values))
        keepRow(sink, values);
}

// Splits a record of a spreadsheet program's sheet into `cells` as RFC 4180
// lays it out: a cell that starts with a double quote runs to the quote that
// closes it, two quotes inside it standing for one, and may hold the separator
// and line breaks; the closing quote ends the cell. False when the record
// leaves that layout: a quote elsewhere in a cell, or a closing quote with
// more than the separator or the record's end after it. Open when a quoted
// cell has not closed by the record's end, the cells before it kept.
enum class Record { Whole, Open, Broken };
Record splitRecord(QStringView record, QChar separator, std::vector<QString> &cells)
{
    cells.clear();
    qsizetype at = 0;
    while (true) {
        if (at < record.size() && record[at] == u'"') {
            QString text;
            qsizetype from = at + 1;
            while (true) {
                const qsizetype quote = record.indexOf(u'"', from);
                if (quote < 0)
                    return Record::Open;
                text += record.sliced(from, quote - from);
                if (quote + 1 < record.size() && record[quote + 1] == u'"') {
                    text += u'"';
                    from = quote + 2;
                    continue;
                }
                at = quote + 1;
                break;
            }
            cells.push_back(std::move(text));
            if (at == record.size())
                return Record::Whole;
            if (record[at] != separator)
                return Record::Broken;
            ++at;
            continue;
        }
        qsizetype end = record.indexOf(separator, at);
        if (end < 0)
            end = record.size();
        const QStringView cell = record.sliced(at, end - at);
        if (cell.contains(u'"'))
            return Record::Broken;
        cells.push_back(cell.toString());
        if (end == record.size())
            return Record::Whole;
        at = end + 1;
    }
}

// The header of a spreadsheet program's sheet, its cells in `sheet.cells`,
// names the columns from here on.
void takeHeader(TextSheet &sheet, Columns columns)
{
    Layout &layout = sheet.layout;
    layout.ownColumn = false;
    for (size_t cell = 0; cell < sheet.cells.size(); ++cell) {
        const bool named = cell < columns.fieldOfCell.size() && columns.fieldOfCell[cell] >= 0;
        if (!named && !headerCell(QStringView(sheet.cells[cell])).isEmpty())
            layout.ownColumn = true;
    }
    layout.columns = std::move(columns);
}

// A line typed by hand into a spreadsheet program's sheet, its cells split
// as the program's: read as the export's own line, the title first and the
// eight fixed fields at its end, once the empty cells at its end a note
// column left are dropped (while more than nine cells remain).
void readTypedLine(TextSheet &sheet, RowSink &sink)
{
    std::vector<QString> &cells = sheet.cells;
    while (cells.size() > 9 && trimSpaces(QStringView(cells.back())).isEmpty())
        cells.pop_back();
    if (cells.size() < 9)
        return;
    const size_t titleEnd = cells.size() - 8;
    QString title = cells[0];
    for (size_t cell = 1; cell < titleEnd; ++cell)
        title += u',' + cells[cell];
    std::array<QString, 9> values;
    values[0] = trimSpaces(QStringView(title)).toString();
    for (size_t field = 0; field < 8; ++field)
        values[field + 1] = trimSpaces(QStringView(cells[titleEnd + field])).toString();
    keepRow(sink, values);
}

// One whole record of a sheet read as a spreadsheet program's. Such a program
// writes every row as wide as its widest and puts a cell holding the
// separator, a quote or a line break in quotes; the 1688 export's own text
// puts nothing in quotes and has a line as many fields as its title has commas
// and more. So the sheet stays a spreadsheet program's only while
// - each record splits as RFC 4180 lays it out (splitRecord),
// - every record has as many cells as the first, but in a comma-separated
//   sheet whose header has a labelled column of the seller's own (a note: no
//   export's header has one), where a line of another width was typed in by
//   hand (readTypedLine),
// - a header names all nine columns by the export's labels (in any order,
//   among cells of other names), and above it stand only records with nothing
//   past their first cell (a title banner, an empty row): the header comes
//   before the products;
// and, at its end, no quoted cell is left open (see spreadsheetKept).
// Anything else breaks it: the sheet is the export's own text.
void readRecord(QStringView record, TextSheet &sheet, RowSink &sink)
{
    Layout &layout = sheet.layout;
    if (splitRecord(record, *layout.separator, sheet.cells) != Record::Whole) {
        layout.broken = true;
        return;
    }
    const qsizetype width = qsizetype(sheet.cells.size());
    if (layout.width < 0)
        layout.width = width;
    if (width != layout.width) {
        // Under a header with a column of the seller's own (a note), which no
        // export has, the sheet stays a program's: a line of another width was
        // typed in by hand and is read as the export's own line.
        if (layout.columns && layout.ownColumn && *layout.separator == u',') {
            readTypedLine(sheet, sink);
            return;
        }
        layout.broken = true;
        return;
    }
    int named = 0;
    std::optional<Columns> header;
    if (record.contains(u"产品ID"))
        header = namedColumns(
            width, [&](qsizetype cell) { return QStringView(sheet.cells[size_t(cell)]); }, named);
    if (!layout.columns) {
        if (header && named == 9) {
            takeHeader(sheet, std::move(*header));
            return;
        }
        for (qsizetype cell = 1; cell < width; ++cell) {
            if (!trimSpaces(QStringView(sheet.cells[size_t(cell)])).isEmpty()) {
                layout.broken = true;
                return;
            }
        }
        return;
    }
    // The header of a table joined below names the columns from there on.
    if (header) {
        takeHeader(sheet, std::move(*header));
        return;
    }
    std::array<QString, 9> values;
    takeCells(*layout.columns, sheet, values);
    keepRow(sink, values);
}

// A line of a sheet read as a spreadsheet program's: a record, or a part of
// one whose quoted cell holds a line break. Quotes come in pairs in a record
// (a quoted cell's opening and closing quotes, a doubled quote inside it), so
// a record whose quotes are odd in number so far goes on in the next line.
void readSpreadsheetLine(QStringView line, TextSheet &sheet, RowSink &sink)
{
    Layout &layout = sheet.layout;
    if (!layout.pending.isEmpty()) {
        layout.pending += u'\n';
        layout.pending += line;
        if (line.count(u'"') % 2 == 0)
            return;
        readRecord(layout.pending, sheet, sink);
        layout.pending.resize(0);
        return;
    }
    // Blank lines stand between records; such a program writes none inside a
    // sheet wider than one column, and they shift nothing.
    if (trimSpaces(line).isEmpty())
        return;
    if (!layout.separator)
        layout.separator = line.contains(u'\t') ? QChar(u'\t') : QChar(u',');
    if (line.count(u'"') % 2 != 0) {
        // Only a quoted cell may go on in the next line, and only when the
        // cells before it keep the layout and the width. A quote inside a
        // title (an inch mark: 14" 电脑包) ends the reading here rather than
        // holding the rest of the sheet as one record.
        const Record start = splitRecord(line, *layout.separator, sheet.cells);
        if (start != Record::Open || (layout.width >= 0 && qsizetype(sheet.cells.size()) >= layout.width)) {
            layout.broken = true;
            return;
        }
        layout.pending = line.toString();
        return;
    }
    readRecord(line, sheet, sink);
}

// Whether a sheet read as a spreadsheet program's was one to its end.
bool spreadsheetKept(const TextSheet &sheet)
{
    return !sheet.layout.broken && sheet.layout.pending.isEmpty() && sheet.layout.columns;
}

void readTextLine(QStringView line, TextSheet &sheet, RowSink &sink)
{
    if (sheet.kind == SheetKind::Spreadsheet)
        readSpreadsheetLine(line, sheet, sink);
    else
        readExportLine(line, sheet, sink);
}

// Reads the lines of `text` into `sink`; a sheet read as a spreadsheet
// program's stops where it leaves that layout.
void readTextLines(QStringView text, TextSheet &sheet, RowSink &sink)
{
    qsizetype pos = 0;
    while (!sheet.layout.broken) {
        const qsizetype lineFeed = text.indexOf(u'\n', pos);
        QStringView line = text.sliced(pos, (lineFeed < 0 ? text.size() : lineFeed) - pos);
        // CR LF ends a line like LF; a carriage return alone stays in its line.
        if (lineFeed >= 0 && line.endsWith(u'\r'))
            line.chop(1);
        // Nothing after the last line feed of a piece is no line: the next
        // piece starts after it (a quoted cell's line break is not doubled).
        if (lineFeed < 0 && line.isEmpty())
            break;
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

// How a read of a text sheet as one kind in one encoding ended.
enum class SheetRead {
    Done,
    // A piece held a sequence invalid in the encoding (a strict read).
    WrongEncoding,
    // Read as a spreadsheet program's, the sheet left that layout.
    OtherKind,
};

// Reads a text sheet as `kind` in `encoding` from `begin` (after its byte
// order mark). With `strict`, it stops at the first piece that holds a
// sequence invalid in that encoding, before any row of that piece is handed
// over. Read as a spreadsheet program's, it stops where the sheet leaves that
// layout, or finds at its end that it never was one.
SheetRead readTextSheet(ByteSource &source, RowCounter &counter, qsizetype pieceSize, TextEncoding encoding,
                        qint64 begin, bool strict, SheetKind kind)
{
    // Each piece ends after its last line feed; a line may start with a byte
    // order mark, and keeps it. A record whose quoted cell holds a line feed
    // may go on in the next piece.
    QString text;
    TextSheet sheet;
    sheet.kind = kind;
    PieceReader reader(source, begin, source.size(), pieceSize);
    while (true) {
        const QByteArrayView window = reader.window();
        const qsizetype cut = reader.final() ? window.size() : lineCut(window, reader.offset() - begin, encoding);
        if (cut > 0) {
            QStringDecoder decoder = decoderFor(encoding);
            if (!decoder.isValid())
                return SheetRead::WrongEncoding;
            const QStringView lines = decodeInto(decoder, window.first(cut), text);
            if (strict && decoder.hasError())
                return SheetRead::WrongEncoding;
            readTextLines(lines, sheet, counter);
            if (sheet.layout.broken)
                return SheetRead::OtherKind;
        }
        if (reader.final())
            return kind == SheetKind::Spreadsheet && !spreadsheetKept(sheet) ? SheetRead::OtherKind : SheetRead::Done;
        counter.estimate(reader.offset() + cut, source.expectedSize());
        reader.advance(cut);
    }
}

// Reads a text sheet in `encoding`: as a spreadsheet program's, and when it is
// not one, again from its top as the export's own text, the rows read so far
// taken back. False when a strict read found the encoding wrong.
bool readTextSheet(ByteSource &source, RowCounter &counter, qsizetype pieceSize, TextEncoding encoding, qint64 begin,
                   bool strict)
{
    SheetRead read = readTextSheet(source, counter, pieceSize, encoding, begin, strict, SheetKind::Spreadsheet);
    if (read == SheetRead::OtherKind) {
        counter.restart();
        read = readTextSheet(source, counter, pieceSize, encoding, begin, strict, SheetKind::Export);
    }
    return read != SheetRead::WrongEncoding;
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
    // As a spreadsheet program's sheet first; when it is not one, as the
    // export's own text.
    RowList list;
    TextSheet sheet;
    sheet.kind = SheetKind::Spreadsheet;
    readTextLines(text, sheet, list);
    if (spreadsheetKept(sheet))
        return list.rows;
    list.rows.clear();
    TextSheet exported;
    readTextLines(text, exported, list);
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
    // again from the top, its rows taken back; so is one found not to be a
    // spreadsheet program's, as the export's own text.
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
