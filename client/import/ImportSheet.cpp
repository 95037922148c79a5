// The worksheet reader: a scan of the sheet XML for rows, cells, values and
// inline texts (there is no XML parser), the shared-string table, and the
// mapping of columns to product fields by header row or by position.
//
// The scan runs over the UTF-8 bytes of the member, a piece at a time (see
// PieceReader): every delimiter it looks for is ASCII, which no multi-byte
// sequence holds, so only the texts it keeps are decoded.

#include "import/ImportParser.h"

#include "core/Utf8.h"
#include "import/PieceReader.h"

#include <algorithm>

namespace ImportParser {

namespace {

constexpr int lastColumn = 16384; // XFD

// ICU's \w: letters, marks, decimal digits, connector punctuation, ZWNJ, ZWJ.
bool isWordCharacter(char32_t c)
{
    if (c == 0x200C || c == 0x200D)
        return true;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Punctuation_Connector:
        return true;
    default:
        return false;
    }
}

char32_t codePointAt(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i + 1]);
    return c.unicode();
}

// The character whose UTF-8 sequence starts at byte i; U+FFFD for a broken one.
char32_t codePointAt(QByteArrayView text, qsizetype i)
{
    const quint8 lead = quint8(text[i]);
    if (lead < 0x80)
        return lead;
    const char *p = text.data() + i;
    char32_t c = 0;
    return Utf8::decodeSequence(p, text.data() + text.size(), c) ? c : char32_t(QChar::ReplacementCharacter);
}

// An index into `text` found from some position on; valid for every later
// search from a position up to the index found, so a scan that moves forward
// looks at each character once even when the sought text never comes.
template<typename View>
class ForwardFind
{
public:
    ForwardFind(View text, View needle) : text(text), needle(needle) { }

    qsizetype from(qsizetype position)
    {
        if (searched && position >= lastFrom && (found < 0 || position <= found))
            return found;
        searched = true;
        lastFrom = position;
        found = text.indexOf(needle, position);
        return found;
    }

private:
    View text;
    View needle;
    bool searched = false;
    qsizetype lastFrom = 0;
    qsizetype found = -1;
};

struct Element
{
    qsizetype begin = 0;
    qsizetype end = 0;
    QByteArrayView attributes;
    QByteArrayView content;
    bool hasContent = false;
};

// Walks, left to right and without overlap, the elements matched by
//   <name\b ATTRIBUTES (?: /> | > CONTENT </name>)
// with ATTRIBUTES free of ">" and CONTENT the shortest text up to the closing
// tag. `wordBoundary` off drops the \b; `selfClosing` off drops the "/>" form
// (a "/" before ">" then belongs to the attributes).
//
// A text that is not `final` is the front of a longer one: where telling what
// an element is needs text past its end, the walk stops, and resume() is where
// a walk over the longer text goes on with the same elements a walk over the
// whole text finds.
class ElementScanner
{
public:
    ElementScanner(QByteArrayView text, QByteArrayView open, QByteArrayView close, bool wordBoundary, bool selfClosing,
                   bool final = true)
        : text(text)
        , open(open)
        , close(close)
        , wordBoundary(wordBoundary)
        , selfClosing(selfClosing)
        , final(final)
        , tagEnd(text, ">")
        , closeTag(text, close)
    {
    }

    std::optional<Element> next()
    {
        while (position < text.size()) {
            const qsizetype begin = text.indexOf(open, position);
            if (begin < 0) {
                // An opening tag may begin in the last bytes and end past them.
                if (!final)
                    position = std::max(position, text.size() - open.size() + 1);
                return stop();
            }
            const qsizetype afterName = begin + open.size();
            // A character after the name that the text's end cuts off reads as
            // no word character here; the text then holds no ">" after it
            // either, so the walk stops below and looks again at the longer text.
            if (wordBoundary && afterName < text.size() && isWordCharacter(codePointAt(text, afterName))) {
                position = begin + 1;
                continue;
            }
            const qsizetype gt = tagEnd.from(afterName);
            if (gt < 0) {
                if (!final)
                    position = begin;
                return stop();
            }
            if (selfClosing && gt > afterName && text[gt - 1] == '/') {
                position = gt + 1;
                return Element{begin, gt + 1, text.sliced(afterName, gt - 1 - afterName), {}, false};
            }
            const qsizetype closing = closeTag.from(gt + 1);
            if (closing < 0) {
                if (!final) {
                    position = begin;
                    return stop();
                }
                position = begin + 1;
                continue;
            }
            position = closing + close.size();
            return Element{begin, position, text.sliced(afterName, gt - afterName),
                           text.sliced(gt + 1, closing - gt - 1), true};
        }
        return stop();
    }

    // Where the walk of a longer text goes on; the text's end once it is final.
    qsizetype resume() const { return position; }

private:
    std::optional<Element> stop()
    {
        if (final)
            position = text.size();
        return std::nullopt;
    }

    QByteArrayView text;
    QByteArrayView open;
    QByteArrayView close;
    bool wordBoundary;
    bool selfClosing;
    bool final;
    ForwardFind<QByteArrayView> tagEnd;
    ForwardFind<QByteArrayView> closeTag;
    qsizetype position = 0;
};

// Calls `onElement` for every element of the bytes a reader moves over, as a
// walk over all of them at once would find them, each while its piece is hot;
// `afterPiece` learns how far into the source the walk has come.
template<typename OnElement, typename AfterPiece = void (*)(qint64)>
void forEachElement(
    PieceReader &reader, QByteArrayView open, QByteArrayView close, bool wordBoundary, bool selfClosing,
    OnElement &&onElement, AfterPiece afterPiece = [](qint64) {})
{
    while (true) {
        ElementScanner scanner(reader.window(), open, close, wordBoundary, selfClosing, reader.final());
        while (const auto element = scanner.next())
            onElement(*element);
        if (reader.final())
            return;
        afterPiece(reader.offset() + scanner.resume());
        reader.advance(scanner.resume());
    }
}

// The first match of r="…" (one or more characters other than a double quote).
std::optional<QByteArrayView> cellReference(QByteArrayView attributes)
{
    qsizetype position = 0;
    while (true) {
        const qsizetype at = attributes.indexOf("r=\"", position);
        if (at < 0)
            return std::nullopt;
        const qsizetype begin = at + 3;
        const qsizetype quote = attributes.indexOf('"', begin);
        if (quote < 0)
            return std::nullopt;
        if (quote > begin)
            return attributes.sliced(begin, quote - begin);
        position = at + 1;
    }
}

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The value of the attribute t, in either kind of quotes.
QByteArrayView cellType(QByteArrayView attributes)
{
    for (qsizetype i = 0; i < attributes.size(); ++i) {
        if (attributes[i] != 't' || (i > 0 && !isXmlSpace(attributes[i - 1])))
            continue;
        qsizetype k = i + 1;
        while (k < attributes.size() && isXmlSpace(attributes[k]))
            ++k;
        if (k >= attributes.size() || attributes[k] != '=')
            continue;
        ++k;
        while (k < attributes.size() && isXmlSpace(attributes[k]))
            ++k;
        if (k >= attributes.size() || (attributes[k] != '"' && attributes[k] != '\''))
            continue;
        const qsizetype end = attributes.indexOf(attributes[k], k + 1);
        if (end < 0)
            return {};
        return attributes.sliced(k + 1, end - k - 1);
    }
    return {};
}

// The cell's text: its value element, else its first inline text element.
QByteArrayView rawCellText(QByteArrayView content)
{
    if (auto value = ElementScanner(content, "<v", "</v>", false, false).next())
        return value->content;
    if (auto text = ElementScanner(content, "<t", "</t>", false, false).next())
        return text->content;
    return {};
}

// Decoded text with its character references replaced.
QString xmlText(QByteArrayView raw)
{
    QString text = decodeUtf8(raw);
    return text.contains(u'&') ? decodeXmlEntities(text) : text;
}

// The column of a cell reference's letters; bytes on the fast path, the text
// for anything past ASCII.
int columnOf(QByteArrayView reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z'; ++i) {
        column = column * 26 + (reference[i] - 'A' + 1);
        if (column > lastColumn)
            return -1;
    }
    if (i < reference.size() && quint8(reference[i]) >= 0x80)
        return colLetterToIndex(decodeUtf8(reference));
    return i > 0 ? column - 1 : -1;
}

void finishRow(SheetRow &row)
{
    auto &cells = row.cells;
    const auto byColumn = [](const auto &a, const auto &b) { return a.first < b.first; };
    if (std::adjacent_find(cells.begin(), cells.end(), [](const auto &a, const auto &b) { return a.first >= b.first; })
        == cells.end())
        return;
    // A later cell with the same reference replaces an earlier one.
    std::stable_sort(cells.begin(), cells.end(), byColumn);
    std::vector<std::pair<int, QString>> unique;
    unique.reserve(cells.size());
    for (auto &cell : cells) {
        if (!unique.empty() && unique.back().first == cell.first)
            unique.back() = std::move(cell);
        else
            unique.push_back(std::move(cell));
    }
    cells = std::move(unique);
}

std::optional<qsizetype> parseIndex(QStringView text, qsizetype limit)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value >= limit)
            return std::nullopt;
    }
    return value;
}

// A numeric character reference's body (between "&#" and ";") as a Unicode
// scalar value.
std::optional<char32_t> numericReference(QStringView body)
{
    int base = 10;
    if (body.startsWith(u'x') || body.startsWith(u'X')) {
        base = 16;
        body = body.sliced(1);
    }
    if (body.startsWith(u'+'))
        body = body.sliced(1);
    if (body.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : body) {
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * base + digit;
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return char32_t(value);
}

constexpr int fieldCount = 9;

// Field positions in fieldOrder() by header label.
const QHash<QString, int> &labelFields()
{
    static const QHash<QString, int> map = [] {
        QHash<QString, int> result;
        for (auto it = headerMap().cbegin(); it != headerMap().cend(); ++it)
            result.insert(it.key(), int(fieldOrder().indexOf(it.value())));
        return result;
    }();
    return map;
}

}

QString SheetRow::cell(int column) const
{
    const auto it =
        std::lower_bound(cells.begin(), cells.end(), column, [](const auto &cell, int c) { return cell.first < c; });
    return it != cells.end() && it->first == column ? it->second : QString();
}

int colLetterToIndex(QStringView reference)
{
    int column = 0;
    bool any = false;
    for (qsizetype i = 0; i < reference.size(); ++i) {
        const char32_t c = codePointAt(reference, i);
        if (QChar::category(c) != QChar::Letter_Uppercase)
            break;
        // Only A to Z name columns, and none lies past XFD.
        if (c < U'A' || c > U'Z')
            return -1;
        column = column * 26 + int(c - 64);
        if (column > lastColumn)
            return -1;
        any = true;
    }
    return any ? column - 1 : -1;
}

QString decodeXmlEntities(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString();
    static constexpr struct
    {
        char16_t name[6];
        char16_t character;
    } named[] = {{u"lt;", u'<'}, {u"gt;", u'>'}, {u"quot;", u'"'}, {u"apos;", u'\''}, {u"amp;", u'&'}};
    ForwardFind<QStringView> semicolon(text, u";");
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'&') {
            out.append(c);
            continue;
        }
        const QStringView rest = text.sliced(i + 1);
        bool replaced = false;
        for (const auto &entity : named) {
            const QStringView name(entity.name);
            if (rest.startsWith(name)) {
                out.append(QChar(entity.character));
                i += name.size();
                replaced = true;
                break;
            }
        }
        if (replaced)
            continue;
        if (rest.startsWith(u'#')) {
            const qsizetype end = semicolon.from(i + 2);
            if (end >= 0) {
                if (const auto scalar = numericReference(text.sliced(i + 2, end - i - 2))) {
                    out.append(QString::fromUcs4(&*scalar, 1));
                    i = end;
                    continue;
                }
            }
        }
        out.append(c);
    }
    return out;
}

namespace {

// One <si> item of the shared-string table: a rich string is the text of all
// its runs; phonetic runs are no part of it.
QString sharedItemText(const Element &item)
{
    QString text;
    ElementScanner texts(item.content, "<t", "</t>", true, true);
    ElementScanner phonetic(item.content, "<rPh", "</rPh>", true, true);
    auto phoneticRun = phonetic.next();
    while (const auto t = texts.next()) {
        while (phoneticRun && phoneticRun->end <= t->begin)
            phoneticRun = phonetic.next();
        if (phoneticRun && t->begin >= phoneticRun->begin)
            continue;
        text += xmlText(t->content);
    }
    return text;
}

template<typename OnString>
void readSharedStrings(PieceReader &reader, OnString &&onString)
{
    forEachElement(reader, "<si", "</si>", true, true,
                   [&onString](const Element &item) { onString(sharedItemText(item)); });
}

// The shared-string table of a workbook, in blocks of a fixed size: a table of
// any length grows without moving what it holds.
class SharedTable
{
public:
    void append(QString &&text)
    {
        if (m_size % blockSize == 0) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(blockSize);
        }
        m_blocks.back().push_back(std::move(text));
        ++m_size;
    }

    qsizetype size() const { return m_size; }
    const QString &at(qsizetype i) const { return m_blocks[size_t(i / blockSize)][size_t(i % blockSize)]; }

private:
    static constexpr qsizetype blockSize = 4096;
    std::vector<std::vector<QString>> m_blocks;
    qsizetype m_size = 0;
};

// A shared-string cell's index as text, widened without an allocation when it
// is short and plain ASCII (as it always is in a sound sheet).
QString sharedStringOf(QByteArrayView raw, const SharedStringLookup &sharedString)
{
    constexpr qsizetype shortIndex = 24;
    if (raw.size() <= shortIndex) {
        char16_t wide[shortIndex];
        bool plain = true;
        for (qsizetype i = 0; i < raw.size() && plain; ++i) {
            const auto c = quint8(raw[i]);
            plain = c < 0x80 && c != '&';
            wide[i] = c;
        }
        if (plain)
            return sharedString(QStringView(wide, raw.size()));
    }
    return sharedString(xmlText(raw));
}

// A cell's own text, like xmlText(), through the pool of its column.
QString cellText(QByteArrayView raw, int column, TextPool &pool, QString &buffer)
{
    const QStringView text = decodeUtf8(raw, buffer);
    if (text.contains(u'&'))
        return pool.text(column, decodeXmlEntities(text));
    return pool.text(column, text);
}

// The rows of the worksheet a reader moves over. One row's storage serves
// every row that `onRow` leaves in place.
template<typename OnRow, typename AfterPiece = void (*)(qint64)>
void readSheetRows(
    PieceReader &reader, const SharedStringLookup &sharedString, OnRow &&onRow, AfterPiece afterPiece = [](qint64) {})
{
    SheetRow row;
    TextPool pool;
    QString decoded;
    forEachElement(
        reader, "<row", "</row>", true, false,
        [&](const Element &rowElement) {
            row.length = 0;
            row.cells.clear();
            ElementScanner cells(rowElement.content, "<c", "</c>", true, true);
            while (const auto cell = cells.next()) {
                int column = row.length;
                if (const auto reference = cellReference(cell->attributes))
                    column = columnOf(*reference);
                // No sheet has a column past XFD; such cells are dropped.
                if (column < 0 || column >= lastColumn)
                    continue;
                const QByteArrayView raw = rawCellText(cell->content);
                QString value;
                if (!raw.isEmpty())
                    value = cellType(cell->attributes) == QByteArrayView("s") ? sharedStringOf(raw, sharedString)
                                                                              : cellText(raw, column, pool, decoded);
                row.length = std::max(row.length, column + 1);
                row.cells.emplace_back(column, std::move(value));
            }
            finishRow(row);
            onRow(row);
        },
        afterPiece);
}

}

QStringList parseSharedStrings(QByteArrayView xml, qsizetype pieceSize)
{
    MemorySource source(xml);
    PieceReader reader(source, 0, xml.size(), pieceSize);
    QStringList strings;
    readSharedStrings(reader, [&strings](QString &&text) { strings.append(std::move(text)); });
    return strings;
}

void forEachSheetRow(QByteArrayView xml, const SharedStringLookup &sharedString,
                     const std::function<void(SheetRow &&)> &onRow, qsizetype pieceSize)
{
    MemorySource source(xml);
    PieceReader reader(source, 0, xml.size(), pieceSize);
    readSheetRows(reader, sharedString, [&onRow](SheetRow &row) { onRow(std::move(row)); });
}

QList<SheetRow> parseSheetXmlRows(QByteArrayView xml, const SharedStringLookup &sharedString, qsizetype pieceSize)
{
    QList<SheetRow> rows;
    forEachSheetRow(
        xml, sharedString, [&rows](SheetRow &&row) { rows.append(std::move(row)); }, pieceSize);
    return rows;
}

QList<ProductRow> parseXlsx(QByteArrayView bytes, qsizetype pieceSize)
{
    MemorySource source(bytes);
    return parseXlsx(source, pieceSize);
}

QList<ProductRow> parseXlsx(ByteSource &source, qsizetype pieceSize)
{
    RowList list;
    parseXlsx(source, list, pieceSize);
    return list.rows;
}

void parseXlsx(ByteSource &source, RowSink &sink, qsizetype pieceSize)
{
    const std::optional<ZipMember> sheet = findZipMember(source, QStringLiteral("xl/worksheets/sheet1.xml"));
    if (!sheet)
        throw ImportError{QStringLiteral("未找到工作表内容（xl/worksheets/sheet1.xml）")};

    // The shared-string table is read when the first cell refers to it.
    std::optional<SharedTable> table;
    const SharedStringLookup sharedString = [&](QStringView index) {
        if (!table) {
            const auto tableMember = findZipMember(source, QStringLiteral("xl/sharedStrings.xml"));
            if (!tableMember)
                throw ImportError{QStringLiteral("未找到共享字符串表（xl/sharedStrings.xml）")};
            PieceReader tableReader(source, tableMember->begin, tableMember->end, pieceSize);
            table.emplace();
            readSharedStrings(tableReader, [&table](QString &&text) { table->append(std::move(text)); });
        }
        const auto position = parseIndex(index, table->size());
        if (!position)
            throw ImportError{QStringLiteral("共享字符串索引无效（xl/sharedStrings.xml）")};
        return table->at(*position);
    };

    RowCounter counter(sink);
    bool firstRow = true;
    std::vector<std::pair<int, int>> keys; // column, field position
    // The columns of a row's labels; with `whole`, only a row that labels
    // both the title and the offer ID counts.
    const auto labelKeys = [](const SheetRow &row, bool whole) {
        std::vector<std::pair<int, int>> labelled;
        bool title = false;
        bool offerId = false;
        for (const auto &[column, text] : row.cells) {
            const auto field = labelFields().constFind(trimSpaces(text));
            if (field == labelFields().cend())
                continue;
            labelled.emplace_back(column, *field);
            title = title || *field == 0;
            offerId = offerId || *field == 1;
        }
        if (whole && !(title && offerId))
            labelled.clear();
        return labelled;
    };
    const auto readRow = [&](const SheetRow &row) {
        std::array<QString, fieldCount> values;
        for (const auto &[column, field] : keys) {
            if (column < row.length)
                values[field] = trimSpaces(row.cell(column));
        }
        if (!values[0].isEmpty() && !values[1].isEmpty())
            counter.add(rowFrom(std::move(values)));
    };
    PieceReader reader(source, sheet->begin, sheet->end, pieceSize);
    readSheetRows(
        reader, sharedString,
        [&](const SheetRow &row) {
            // A header row further down (under a banner, or the header of a
            // second table) is no product: its labels name the columns from there on.
            std::vector<std::pair<int, int>> labelled = labelKeys(row, !std::exchange(firstRow, false));
            if (!labelled.empty()) {
                keys = std::move(labelled);
                return;
            }
            if (keys.empty()) {
                for (int field = 0; field < fieldCount; ++field)
                    keys.emplace_back(field, field);
            }
            readRow(row);
        },
        [&](qint64 reached) { counter.estimate(reached - sheet->begin, sheet->end - sheet->begin); });
}

}
