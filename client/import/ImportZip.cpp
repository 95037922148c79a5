// The client's own reader of ZIP containers: end-of-central-directory record,
// central directory and one local header; members stored without compression
// only. No read leaves the data: numbers past the end read as 0 and every byte
// range is clipped to the data.

#include "import/ImportParser.h"

#include <algorithm>

namespace ImportParser {

namespace {

constexpr quint32 endOfDirectorySignature = 0x06054b50;
constexpr quint32 directorySignature = 0x02014b50;
constexpr quint32 localHeaderSignature = 0x04034b50;
constexpr qint64 endOfDirectorySize = 22;
constexpr qint64 maxCommentSize = 65535;

struct Entry
{
    QString fname;
    quint16 method = 0;
    quint32 uncompSize = 0;
    quint32 localOffset = 0;
};

class Reader
{
public:
    explicit Reader(QByteArrayView bytes) : data(bytes) {}

    qint64 count() const { return data.size(); }

    quint16 u16(qint64 i) const
    {
        if (i < 0 || i + 1 >= count())
            return 0;
        return quint16(byte(i) | byte(i + 1) << 8);
    }

    quint32 u32(qint64 i) const
    {
        if (i < 0 || i + 3 >= count())
            return 0;
        return quint32(byte(i)) | quint32(byte(i + 1)) << 8 | quint32(byte(i + 2)) << 16
            | quint32(byte(i + 3)) << 24;
    }

    QString text(qint64 begin, qint64 end) const
    {
        end = std::min(end, count());
        return begin < end ? decodeUtf8(data.sliced(begin, end - begin)) : QString();
    }

private:
    quint32 byte(qint64 i) const { return quint8(data[i]); }

    QByteArrayView data;
};

[[noreturn]] void fail(const char16_t *message)
{
    throw ImportError{QString::fromUtf16(message)};
}

// A whole name of the form "xl/worksheets/sheet<digits>.xml" (any decimal digits).
bool isWorksheetName(const QString &name)
{
    static const QString prefix = QStringLiteral("xl/worksheets/sheet");
    static const QString suffix = QStringLiteral(".xml");
    if (name.size() <= prefix.size() + suffix.size() || !name.startsWith(prefix)
        || !name.endsWith(suffix))
        return false;
    const QStringView number = QStringView(name).sliced(prefix.size()).chopped(suffix.size());
    for (const char32_t c : number.toUcs4()) {
        if (!QChar::isDigit(c))
            return false;
    }
    return true;
}

}

std::optional<QString> findZipEntry(QByteArrayView bytes, const QString &name)
{
    const std::optional<QByteArrayView> member = findZipMember(bytes, name);
    return member ? std::optional<QString>(decodeUtf8(*member)) : std::nullopt;
}

std::optional<QByteArrayView> findZipMember(QByteArrayView bytes, const QString &name)
{
    const Reader zip(bytes);
    const qint64 count = zip.count();
    if (count < endOfDirectorySize)
        fail(u"不是有效的 zip/xlsx 文件");

    // The record nearest the end wins, also when a comment holds its signature.
    qint64 eocd = -1;
    const qint64 lowest = std::max<qint64>(0, count - endOfDirectorySize - maxCommentSize);
    for (qint64 i = count - endOfDirectorySize; i >= lowest; --i) {
        if (zip.u32(i) == endOfDirectorySignature) {
            eocd = i;
            break;
        }
    }
    if (eocd < 0)
        fail(u"不是有效的 zip/xlsx 文件（找不到 EOCD）");

    const quint16 records = zip.u16(eocd + 10);
    qint64 p = zip.u32(eocd + 16);
    std::vector<Entry> entries;
    entries.reserve(records);
    for (int i = 0; i < records; ++i) {
        if (p + 46 > count || zip.u32(p) != directorySignature)
            fail(u"zip 中央目录解析失败");
        Entry entry;
        entry.method = zip.u16(p + 10);
        entry.uncompSize = zip.u32(p + 24);
        const quint16 nameLength = zip.u16(p + 28);
        const quint16 extraLength = zip.u16(p + 30);
        const quint16 commentLength = zip.u16(p + 32);
        entry.localOffset = zip.u32(p + 42);
        entry.fname = zip.text(p + 46, p + 46 + nameLength);
        entries.push_back(std::move(entry));
        p += 46 + qint64(nameLength) + extraLength + commentLength;
    }

    const Entry *chosen = nullptr;
    for (const Entry &entry : entries) {
        if (entry.fname == name) {
            chosen = &entry;
            break;
        }
    }
    if (!chosen && name.endsWith(u"worksheets/sheet1.xml")) {
        for (const Entry &entry : entries) {
            if (isWorksheetName(entry.fname) && (!chosen || entry.fname < chosen->fname))
                chosen = &entry;
        }
    }
    if (!chosen)
        return std::nullopt;

    const qint64 lo = chosen->localOffset;
    if (lo + 30 > count || zip.u32(lo) != localHeaderSignature)
        fail(u"zip 本地文件头解析失败");
    const qint64 start = lo + 30 + zip.u16(lo + 26) + zip.u16(lo + 28);
    if (zip.u16(lo + 8) != 0)
        fail(u"这个 Excel 文件使用了压缩格式，暂不支持直接解析；请改用同批导出的 .txt/.csv 文件，或用「另存为 CSV」后再导入。");
    const qint64 end = std::min(count, start + qint64(chosen->uncompSize));
    if (end < start)
        fail(u"zip 数据越界");
    return bytes.sliced(start, end - start);
}

}
