// The text and CSV reader on arbitrary bytes, decoded as the import does (UTF-8,
// or GB18030 when the bytes are that and not UTF-8), whole and a piece at a time.
#include "FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QString text = ImportParser::decodeText(bytes);
    const QList<ProductRow> rows = ImportParser::parseText(text);
    checkRows(rows);
    // A field holds a line break only from a spreadsheet program's quoted cell.
    for (const ProductRow &row : rows)
        FUZZ_CHECK((!row.title.contains(u'\n') && !row.region.contains(u'\n')) || text.contains(u'"'));

    MemorySource source(bytes);
    FUZZ_CHECK(ImportParser::parseText(source, size > 0 ? 1 + data[0] % 16 : 1) == rows);
    return 0;
}
