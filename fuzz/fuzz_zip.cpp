// The ZIP container reader and the whole workbook reader on arbitrary bytes.
#include "FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    try {
        const auto member = ImportParser::findZipEntry(bytes, QStringLiteral("xl/worksheets/sheet1.xml"));
        FUZZ_CHECK(!member || member->size() <= bytes.size());
    } catch (const ImportError &error) {
        FUZZ_CHECK(!error.msg.isEmpty());
    }
    try {
        checkRows(ImportParser::parseXlsx(bytes));
    } catch (const ImportError &error) {
        FUZZ_CHECK(!error.msg.isEmpty());
    }
    return 0;
}
