// The text and CSV reader on arbitrary bytes, decoded as the import does.
#include "FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = ImportParser::decodeUtf8(QByteArrayView(data, qsizetype(size)));
    const QList<ProductRow> rows = ImportParser::parseText(text);
    checkRows(rows);
    for (const ProductRow &row : rows)
        FUZZ_CHECK(!row.title.contains(u'\n') && !row.region.contains(u'\n'));
    return 0;
}
