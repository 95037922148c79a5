// The worksheet scan, the shared-string table and entity decoding on arbitrary
// text; a scan a piece at a time must find what a scan of the whole text finds.
#include "FuzzChecks.h"

#include <limits>

namespace {

constexpr qsizetype wholeText = std::numeric_limits<qsizetype>::max();

// The rows of a scan, or the message it failed with.
std::pair<QList<ImportParser::SheetRow>, QString> scan(QByteArrayView xml,
                                                       const ImportParser::SharedStringLookup &lookup, qsizetype piece)
{
    try {
        return {ImportParser::parseSheetXmlRows(xml, lookup, piece), {}};
    } catch (const ImportError &error) {
        return {{}, error.msg};
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView xml(data, qsizetype(size));
    // Small pieces, set by the first byte, cut the text in many places.
    const qsizetype piece = size > 0 ? 1 + data[0] % 16 : 1;

    const QString text = ImportParser::decodeUtf8(xml);
    FUZZ_CHECK(ImportParser::decodeXmlEntities(text).size() <= text.size());

    const QStringList table = ImportParser::parseSharedStrings(xml, wholeText);
    FUZZ_CHECK(ImportParser::parseSharedStrings(xml, piece) == table);
    const ImportParser::SharedStringLookup lookup = [&table](QStringView index) {
        bool ok = false;
        const qsizetype i = index.toLongLong(&ok);
        if (!ok || i < 0 || i >= table.size())
            throw ImportError{QStringLiteral("index")};
        return table[i];
    };
    const auto whole = scan(xml, lookup, wholeText);
    FUZZ_CHECK(scan(xml, lookup, piece) == whole);
    for (const ImportParser::SheetRow &row : whole.first) {
        int previous = -1;
        for (const auto &[column, text] : row.cells) {
            FUZZ_CHECK(column > previous && column < 16384);
            previous = column;
        }
        FUZZ_CHECK(row.length == previous + 1 || (row.cells.empty() && row.length == 0));
    }
    return 0;
}
