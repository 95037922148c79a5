// The ZIP container reader and the whole workbook reader on arbitrary bytes;
// the workbook read a piece at a time gives what a read of the whole does.
#include "FuzzChecks.h"

#include <limits>

namespace {

std::pair<QList<ProductRow>, QString> readWorkbook(QByteArrayView bytes, qsizetype piece)
{
    try {
        return {ImportParser::parseXlsx(bytes, piece), {}};
    } catch (const ImportError &error) {
        FUZZ_CHECK(!error.msg.isEmpty());
        return {{}, error.msg};
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    try {
        const auto member = ImportParser::findZipEntry(bytes, QStringLiteral("xl/worksheets/sheet1.xml"));
        FUZZ_CHECK(!member || member->size() <= bytes.size());
    } catch (const ImportError &error) {
        FUZZ_CHECK(!error.msg.isEmpty());
    }
    const auto whole = readWorkbook(bytes, std::numeric_limits<qsizetype>::max());
    checkRows(whole.first);
    FUZZ_CHECK(readWorkbook(bytes, size > 0 ? 1 + data[size - 1] % 16 : 1) == whole);
    return 0;
}
