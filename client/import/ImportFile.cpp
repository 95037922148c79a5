// A picked sheet file to its reader: read whole within the import's budget,
// then the workbook reader for .xlsx (any letter case), the text reader for
// everything else.

#include "import/ImportParser.h"

#include <QFile>
#include <QFileInfo>

namespace ImportParser {

namespace {

const QString fileTooLarge = QStringLiteral("文件超过 100 MB，暂不支持导入；请拆分后再导入。");
const QString importTooLarge = QStringLiteral("所选文件合计超过 100 MB，超出的文件未导入；请分批导入。");

[[noreturn]] void refuse(qint64 size, const ReadBudget &budget)
{
    throw ImportError{size > budget.limit ? fileTooLarge : importTooLarge};
}

}

QList<ProductRow> parseFile(const QString &path, ReadBudget &budget)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 left = budget.left();
    if (file.size() > left)
        refuse(file.size(), budget);
    // Read in pieces so that a file which grows, or a device without a size,
    // is still cut off at what the budget has left.
    QByteArray bytes;
    if (!file.isSequential())
        bytes.reserve(file.size() + 1);
    const qint64 piece = qBound<qint64>(1, left + 1, qint64(1) << 20);
    qint64 got = 0;
    do {
        const qsizetype before = bytes.size();
        bytes.resize(before + piece);
        got = file.read(bytes.data() + before, piece);
        if (got < 0)
            return {};
        bytes.resize(before + got);
        if (bytes.size() > left)
            refuse(bytes.size(), budget);
    } while (got > 0);
    budget.used += bytes.size();
    if (QFileInfo(path).suffix().toLower() == u"xlsx")
        return parseXlsx(bytes);
    return parseText(decodeUtf8(bytes));
}

}
