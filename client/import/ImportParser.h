#pragma once

#include "core/TextRules.h"
#include "import/ByteSource.h"
#include "import/ImportError.h"
#include "import/ProductRow.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Readers of product-selection sheets (.xlsx, .csv, .txt) and the merge of
// their rows into the product list. Everything runs on the caller's thread.
// The readers raise ImportError with a message for the user.
//
// Files: ImportParser.cpp (the fields), ImportText.cpp (the text reader and
// TextPool), ImportZip.cpp and ImportSheet.cpp (the workbook reader),
// ImportFile.cpp (a picked file to its reader), ImportMerge.cpp (the merge);
// ByteSource and PieceReader carry a sheet's bytes to the readers a piece at a
// time.
namespace ImportParser {

// One import reads at most this many bytes, all picked files together.
inline constexpr qint64 maxImportBytes = qint64(100) * 1024 * 1024;

// Sheets are read and parsed in pieces of this size, each while it is hot in
// the caches; a line or a row longer than a piece makes the piece longer.
inline constexpr qsizetype defaultPieceSize = 256 * 1024;

// What one import may read: each file that parseFile reads counts against the
// limit; a refused file counts nothing.
struct ReadBudget
{
    qint64 limit = maxImportBytes;
    qint64 used = 0;

    qint64 left() const { return limit - used; }
};

// Receives the product rows a reader gives, in sheet order, one at a time.
class RowSink
{
public:
    virtual ~RowSink() = default;
    virtual void add(ProductRow &&row) = 0;
    // About how many more rows are to come, told once early in a large sheet
    // (from how many its first piece held), so that room is made in one step.
    virtual void expect(qsizetype rows) { Q_UNUSED(rows); }
    // Takes back every row of the sheet being read: its reader reads it again
    // from the top (a text sheet found to be in another encoding).
    virtual void restart() = 0;
};

// Passes rows on and counts them. After the first piece of a sheet it tells
// the sink how many rows the rest likely holds, by the rows of that piece.
class RowCounter final : public RowSink
{
public:
    explicit RowCounter(RowSink &sink) : m_sink(sink) { }

    void add(ProductRow &&row) override
    {
        ++m_count;
        m_sink.add(std::move(row));
    }
    void expect(qsizetype rows) override { m_sink.expect(rows); }
    void restart() override
    {
        m_count = 0;
        m_sink.restart();
    }

    // The rows so far came from `done` bytes of about `total`.
    void estimate(qint64 done, qint64 total)
    {
        if (m_told || m_count == 0 || done <= 0 || total <= done)
            return;
        m_told = true;
        // A little more than the first piece promises; a first piece unlike
        // the rest asks room for no more than a million rows.
        const double rest = double(m_count) * double(total - done) / double(done) * 1.05 + 1;
        m_sink.expect(qsizetype(std::min(rest, 1e6)));
    }

private:
    RowSink &m_sink;
    qsizetype m_count = 0;
    bool m_told = false;
};

// The rows of one sheet into a list.
class RowList final : public RowSink
{
public:
    QList<ProductRow> rows;

    void add(ProductRow &&row) override { rows.append(std::move(row)); }
    void expect(qsizetype more) override { rows.reserve(rows.size() + more); }
    void restart() override { rows.clear(); }
};

// The nine field names in the column order of a sheet without a header row.
const QStringList &fieldOrder();
// Header labels of an exported sheet, in fieldOrder() order.
const QStringList &headerLabels();
// Header labels of an exported sheet, each mapped to its field name.
const QHash<QString, QString> &headerMap();
// What the seller reads when the picked sheets gave no product row: it names
// the columns a product line needs, in their order.
const QString &noRowsMessage();

// A record from field values in fieldOrder() order, taken as they stand.
ProductRow rowFrom(const std::array<QString, 9> &values);
ProductRow rowFrom(std::array<QString, 9> &&values);

// Reads a text sheet, of one of two kinds decided for the whole text.
// The 1688 export's own text: one product per line, the title (which may hold
// commas) then eight fixed comma-separated fields, whatever they hold (empty
// ones too); a double quote is an ordinary character. Lines with fewer fields
// or without a title and an offer ID give nothing, and so does a header line
// wherever it stands (its title and offer-ID fields are the labels "标题" and
// "产品ID"). Once a header line separated by tabs is met, the lines after it
// are read cell by cell: each field from the column the header's label names
// (the labels in any order; cells of other names and past them are no field),
// a comma part of its cell, and a line with fewer cells than the header names
// gives nothing. A line there with no tab between its fields is read as
// comma-separated.
// A sheet a spreadsheet program wrote: its records laid out as RFC 4180 has
// it (a quoted cell may hold the separator, doubled quotes and line breaks),
// separated by tabs when its first line that is not blank holds one, else by
// commas, every record as wide as the others, a header naming all nine columns
// by their labels before any product; each field is read from the cell its
// header's label names. Any text that is not such a sheet is the export's.
// Never fails.
QList<ProductRow> parseText(QStringView text);
// The same for a sheet's bytes, decoded as decodeText does and read a piece at
// a time (the result is that of parseText(decodeText(bytes))). A sheet that
// turns out not to be UTF-8 part way is read again from the top as GB18030,
// its rows so far taken back (RowSink::restart).
QList<ProductRow> parseText(ByteSource &source, qsizetype pieceSize = defaultPieceSize);
void parseText(ByteSource &source, RowSink &sink, qsizetype pieceSize = defaultPieceSize);

// The first worksheet of a workbook whose members are stored uncompressed.
QList<ProductRow> parseXlsx(QByteArrayView bytes, qsizetype pieceSize = defaultPieceSize); // throws ImportError
QList<ProductRow> parseXlsx(ByteSource &source,
                            qsizetype pieceSize = defaultPieceSize); // throws ImportError, ReadFailure
void parseXlsx(ByteSource &source, RowSink &sink,
               qsizetype pieceSize = defaultPieceSize); // throws ImportError, ReadFailure

// Reads one picked sheet file with the reader its extension calls for, a piece
// at a time: of a workbook only its end, its directory and the members the
// reader needs. An unreadable file gives no rows; a file larger than the budget
// (alone, or with what the budget already holds, or grown past it while being
// read) and a broken workbook raise ImportError. A text file counts the bytes
// read against the budget, a workbook its size.
QList<ProductRow> parseFile(const QString &path, ReadBudget &budget,
                            qsizetype pieceSize = defaultPieceSize); // throws ImportError
// The same, handing each row to `sink` as soon as it is read. A file that
// fails part way has handed over rows before: they are to be taken back when
// it raises ImportError, and when it returns false (it could not be read).
bool parseFile(const QString &path, ReadBudget &budget, RowSink &sink,
               qsizetype pieceSize = defaultPieceSize); // throws ImportError

struct MergeResult
{
    QList<ProductRow> list;
    int added = 0;
    int updated = 0;
};

// Incoming rows replace existing rows of the same offer ID where they stand;
// new offer IDs are appended in first-seen order; rows without an offer ID are
// dropped.
MergeResult merge(const QList<ProductRow> &existing, const QList<ProductRow> &incoming);

// The same merge, done a row at a time while the rows are read, so that each
// row is merged while it is still in the caches and no list of incoming rows
// is built. The rows of a sheet that fails part way are taken back.
class ProductMerge final : public RowSink
{
public:
    explicit ProductMerge(const QList<ProductRow> &existing);

    void add(ProductRow &&row) override;
    // Makes room for this many more rows.
    void expect(qsizetype rows) override;
    // As takeBack(): the sheet being read is read again.
    void restart() override { takeBack(); }
    // The rows added since the last keep() stay in the result.
    void keep();
    // Takes back the rows added since the last keep(): the list and the counts
    // are as they were then.
    void takeBack();
    // How many rows were added and kept, those without an offer ID too.
    qsizetype keptRows() const { return m_keptRows; }

    MergeResult take();

private:
    // The row holding an offer ID first, or -1.
    qsizetype find(QStringView offerId, quint32 hash) const;
    void insert(quint32 hash, qsizetype row);
    void index(qsizetype from);

    MergeResult m_result;
    // Where each offer ID is first: an open-addressing table of (the ID's
    // hash, row + 1) whose texts are compared only when the hashes agree, so
    // that a lookup reads no other row's text.
    std::vector<std::pair<quint32, quint32>> m_slots;
    qsizetype m_used = 0;
    qsizetype m_rows = 0;
    // As of the last keep().
    qsizetype m_keptRows = 0;
    qsizetype m_keptSize = 0;
    int m_keptAdded = 0;
    int m_keptUpdated = 0;
    // Rows replaced since the last keep(), with what they held before.
    std::vector<std::pair<qsizetype, ProductRow>> m_replaced;
};

// --- building blocks of the readers, open to tests and fuzzers ---

// Removes Unicode space separators and tabs at both ends; line breaks stay.
using TextRules::trimSpaces;

// UTF-8 with every invalid sequence replaced by U+FFFD; a byte order mark stays.
QString decodeUtf8(QByteArrayView bytes);
// The text of a whole text sheet, the encoding decided for the whole file: what
// its byte order mark says (UTF-8, UTF-16LE or UTF-16BE; the mark is dropped);
// else UTF-8 when it is valid UTF-8 throughout; else GB18030 (what a
// spreadsheet program saves on a Chinese system) when it is valid GB18030;
// else UTF-8 with invalid sequences replaced by U+FFFD.
QString decodeText(QByteArrayView bytes);
// The same text decoded into `buffer`, whose storage serves call after call;
// the view lies at the buffer's start.
QStringView decodeUtf8(QByteArrayView bytes, QString &buffer);

// Texts that repeat down a column of a sheet (a shop, a region, a price) are
// kept once: a text equal to one of its column's recent texts becomes a shared
// copy of it instead of a string of its own.
class TextPool
{
public:
    QString text(int column, QStringView text);

private:
    static constexpr int columns = 16;
    static constexpr int perColumn = 64;
    std::vector<QString> m_recent = std::vector<QString>(columns * perColumn);
};

// The content of one stored member of a ZIP container, or nothing when no
// member has that name. Asked for "…worksheets/sheet1.xml", it falls back to
// the worksheet whose name sorts first.
std::optional<QString> findZipEntry(QByteArrayView bytes, const QString &name); // throws ImportError
// The same member's bytes, where they lie in `bytes`.
std::optional<QByteArrayView> findZipMember(QByteArrayView bytes, const QString &name); // throws ImportError

// Where a member's bytes lie in its container: [begin, end).
struct ZipMember
{
    qint64 begin = 0;
    qint64 end = 0;
};
std::optional<ZipMember> findZipMember(ByteSource &source, const QString &name); // throws ImportError, ReadFailure

// One worksheet row: its cells by 0-based column, sorted and unique; positions
// below `length` without a cell read as empty text.
struct SheetRow
{
    int length = 0;
    std::vector<std::pair<int, QString>> cells;

    QString cell(int column) const;

    friend bool operator==(const SheetRow &, const SheetRow &) = default;
};

// Turns the text of a shared-string cell's value into the string it stands for.
using SharedStringLookup = std::function<QString(QStringView index)>; // throws ImportError

// Calls `onRow` for every row of a worksheet's XML (UTF-8), in document order.
// The XML is scanned a piece at a time; the rows are those of a scan of the
// whole text.
void forEachSheetRow(QByteArrayView xml, const SharedStringLookup &sharedString,
                     const std::function<void(SheetRow &&)> &onRow, qsizetype pieceSize = defaultPieceSize);
QList<SheetRow> parseSheetXmlRows(QByteArrayView xml, const SharedStringLookup &sharedString,
                                  qsizetype pieceSize = defaultPieceSize);

// The strings of xl/sharedStrings.xml (UTF-8) in table order.
QStringList parseSharedStrings(QByteArrayView xml, qsizetype pieceSize = defaultPieceSize);

// 0-based column of a cell reference such as "B7"; -1 when it has no column
// letters or names a column past XFD.
int colLetterToIndex(QStringView reference);

// Replaces the five named and every numeric character reference, in one pass.
QString decodeXmlEntities(QStringView text);

}
