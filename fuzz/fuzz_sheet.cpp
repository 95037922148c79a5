// The worksheet scan, the shared-string table and entity decoding on arbitrary text.
#include "FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView xml(data, qsizetype(size));

    const QString text = ImportParser::decodeUtf8(xml);
    FUZZ_CHECK(ImportParser::decodeXmlEntities(text).size() <= text.size());

    const QStringList table = ImportParser::parseSharedStrings(xml);
    const ImportParser::SharedStringLookup lookup = [&table](QStringView index) {
        bool ok = false;
        const qsizetype i = index.toLongLong(&ok);
        if (!ok || i < 0 || i >= table.size())
            throw ImportError{QStringLiteral("index")};
        return table[i];
    };
    try {
        for (const ImportParser::SheetRow &row : ImportParser::parseSheetXmlRows(xml, lookup)) {
            int previous = -1;
            for (const auto &[column, text] : row.cells) {
                FUZZ_CHECK(column > previous && column < 16384);
                previous = column;
            }
            FUZZ_CHECK(row.length == previous + 1 || (row.cells.empty() && row.length == 0));
        }
    } catch (const ImportError &) {
    }
    return 0;
}
