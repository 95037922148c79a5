// A picked sheet file to its reader, read a piece at a time within the
// import's budget: the workbook reader for .xlsx (any letter case), the text
// reader for everything else.

#include "import/ImportParser.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace ImportParser {

namespace {

const QString fileTooLarge = QStringLiteral("文件超过 100 MB，暂不支持导入；请拆分后再导入。");
const QString importTooLarge = QStringLiteral("所选文件合计超过 100 MB，超出的文件未导入；请分批导入。");

[[noreturn]] void refuse(qint64 size, const ReadBudget &budget)
{
    throw ImportError{size > budget.limit ? fileTooLarge : importTooLarge};
}

// A file read by position, up to `size` bytes. Reading past what the budget
// had left (a file that grew since it was opened) refuses the file.
class FileSource final : public ByteSource
{
public:
    FileSource(QFile &file, qint64 size, const ReadBudget &budget)
        : file(file)
        , bytes(size)
        , stated(file.size())
        , budget(budget)
        , left(budget.left())
    {
    }

    qint64 size() const override { return bytes; }
    qint64 expectedSize() const override { return stated; }

    qint64 read(qint64 offset, char *into, qint64 count) override
    {
        count = std::min(count, bytes - offset);
        if (count <= 0)
            return 0;
        if (file.pos() != offset && !file.seek(offset))
            throw ReadFailure{};
        const qint64 got = file.read(into, count);
        if (got < 0)
            throw ReadFailure{};
        reached = std::max(reached, offset + got);
        if (reached > left)
            refuse(reached, budget);
        return got;
    }

    // How far into the file reading went.
    qint64 reached = 0;

private:
    QFile &file;
    qint64 bytes;
    qint64 stated;
    const ReadBudget &budget;
    qint64 left;
};

// A device without a size (a pipe) read whole, cut off at what the budget has left.
std::optional<QByteArray> readWhole(QFile &file, const ReadBudget &budget)
{
    const qint64 left = budget.left();
    const qint64 piece = qBound<qint64>(1, left + 1, qint64(1) << 20);
    QByteArray bytes;
    qint64 got = 0;
    do {
        const qsizetype before = bytes.size();
        bytes.resize(before + piece);
        got = file.read(bytes.data() + before, piece);
        if (got < 0)
            return std::nullopt;
        bytes.resize(before + got);
        if (bytes.size() > left)
            refuse(bytes.size(), budget);
    } while (got > 0);
    return bytes;
}

}

QList<ProductRow> parseFile(const QString &path, ReadBudget &budget, qsizetype pieceSize)
{
    RowList list;
    if (!parseFile(path, budget, list, pieceSize))
        return {};
    return list.rows;
}

bool parseFile(const QString &path, ReadBudget &budget, RowSink &sink, qsizetype pieceSize)
{
    // Unbuffered: pieces go straight from the file into the reader's buffer.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    const qint64 left = budget.left();
    if (file.size() > left)
        refuse(file.size(), budget);
    const bool workbook = QFileInfo(path).suffix().toLower() == u"xlsx";

    if (file.isSequential()) {
        const std::optional<QByteArray> bytes = readWhole(file, budget);
        if (!bytes)
            return false;
        budget.used += bytes->size();
        MemorySource source(*bytes);
        if (workbook)
            parseXlsx(source, sink, pieceSize);
        else
            parseText(source, sink, pieceSize);
        return true;
    }

    if (workbook) {
        // The directory and the members are found from the end of the file as
        // it was opened. The whole file counts, a broken workbook too.
        const qint64 size = file.size();
        FileSource source(file, size, budget);
        budget.used += size;
        try {
            parseXlsx(source, sink, pieceSize);
            return true;
        } catch (const ReadFailure &) {
            budget.used -= size;
            return false;
        }
    }
    // A text file is read to its end, however long it has grown, but one byte
    // past what is left is enough to refuse it.
    FileSource source(file, left + 1, budget);
    try {
        parseText(source, sink, pieceSize);
        budget.used += source.reached;
        return true;
    } catch (const ReadFailure &) {
        return false;
    }
}

}
