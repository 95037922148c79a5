// The client's own reader of ZIP containers: end-of-central-directory record,
// central directory and one local header; members stored without compression
// only. No read leaves the data: numbers past the end read as 0 and every byte
// range is clipped to the data.

#include "import/ImportParser.h"

#include <QtEndian>

#include <algorithm>

namespace ImportParser {

namespace {

// ZIP stores its numbers with the low byte first, so these values are compared after a
// little-endian read; in the data the first one appears as the bytes 50 4b 05 06.
constexpr quint32 endOfDirectorySignature = 0x06054b50;
constexpr quint32 directorySignature = 0x02014b50;
constexpr quint32 localHeaderSignature = 0x04034b50;
// The record's fixed part, without the comment that may follow it. Data shorter than this cannot
// hold a record and is refused at once.
constexpr qint64 endOfDirectorySize = 22;
// The record keeps its comment length in 16 bits, so it begins at most 65535 + 22 = 65557 bytes
// before the end.
constexpr qint64 maxCommentSize = 65535;

struct Entry
{
    QString fname;
    quint16 method = 0;
    quint32 uncompSize = 0;
    quint32 localOffset = 0;
};

// Random reads of the source: in memory where the bytes lie, from a file
// through a block of the bytes around the last read.
class Reader
{
public:
    explicit Reader(ByteSource &source) : source(source), memory(source.memory()), total(source.size()) { }

    qint64 count() const { return total; }

    // The bytes [begin, begin + length), clipped to the data.
    QByteArrayView bytes(qint64 begin, qint64 length)
    {
        // A begin inside the data makes total - begin positive, so the clipping below needs no sum
        // that could overflow.
        if (begin < 0 || begin >= total || length <= 0)
            return {};
        length = std::min(length, total - begin);
        if (memory)
            return QByteArrayView(memory + begin, length);
        // A range not wholly inside the held block replaces the block, starting at `begin`. For a
        // file, a view returned earlier is therefore valid only until the next read that misses
        // the block.
        if (begin < blockBegin || begin + length > blockBegin + block.size()) {
            const qint64 wanted = std::min(std::max(length, blockSize), total - begin);
            block.resize(wanted);
            qint64 got = 0;
            while (got < wanted) {
                const qint64 n = source.read(begin + got, block.data() + got, wanted - got);
                if (n <= 0)
                    break;
                got += n;
            }
            // A source that gives fewer bytes than asked leaves a shorter block and a shorter
            // view, so leftover buffer contents are never handed out.
            block.resize(got);
            blockBegin = begin;
            length = std::min(length, got);
        }
        return QByteArrayView(block.constData() + (begin - blockBegin), length);
    }

    quint16 u16(qint64 i)
    {
        const QByteArrayView b = bytes(i, 2);
        if (b.size() < 2)
            return 0;
        return qFromLittleEndian<quint16>(b.data());
    }

    quint32 u32(qint64 i)
    {
        const QByteArrayView b = bytes(i, 4);
        if (b.size() < 4)
            return 0;
        return qFromLittleEndian<quint32>(b.data());
    }

    QString text(qint64 begin, qint64 end) { return begin < end ? decodeUtf8(bytes(begin, end - begin)) : QString(); }

private:
    static constexpr qint64 blockSize = 64 * 1024;

    ByteSource &source;
    const char *memory;
    qint64 total;
    QByteArray block;
    qint64 blockBegin = 0;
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
    // The length test demands at least one character between prefix and suffix:
    // "xl/worksheets/sheet.xml" is refused, while "xl/worksheets/sheet12.xml" leaves "12" to
    // check.
    if (name.size() <= prefix.size() + suffix.size() || !name.startsWith(prefix) || !name.endsWith(suffix))
        return false;
    const QStringView number = QStringView(name).sliced(prefix.size()).chopped(suffix.size());
    // Checked by whole code points, because a digit outside the basic plane is two units in a
    // QString and neither unit alone is a digit.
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

// The search yields positions only, so the local source may end with this call; the view points
// into the caller's `bytes` and must not outlive them.
std::optional<QByteArrayView> findZipMember(QByteArrayView bytes, const QString &name)
{
    MemorySource source(bytes);
    const std::optional<ZipMember> member = findZipMember(source, name);
    if (!member)
        return std::nullopt;
    return bytes.sliced(member->begin, member->end - member->begin);
}

std::optional<ZipMember> findZipMember(ByteSource &source, const QString &name)
{
    Reader zip(source);
    const qint64 count = zip.count();
    if (count < endOfDirectorySize)
        fail(u"不是有效的 zip/xlsx 文件");

    // The record nearest the end wins, also when a comment holds its signature.
    qint64 eocd = -1;
    const qint64 lowest = std::max<qint64>(0, count - endOfDirectorySize - maxCommentSize);
    // For a file this view lies in the reader's block, so the loop below must make no other read
    // through `zip`.
    const QByteArrayView tail = zip.bytes(lowest, count - lowest);
    // Starts where a record without a comment would lie and moves towards the front: 100 bytes of
    // data are tried from 78 down to 0.
    for (qint64 i = count - endOfDirectorySize; i >= lowest; --i) {
        const qint64 at = i - lowest;
        if (at + 4 <= tail.size() && qFromLittleEndian<quint32>(tail.data() + at) == endOfDirectorySignature) {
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
        // 46 bytes are the fixed part of a directory record; name, extra field and comment follow
        // it. With a name of 18 bytes and nothing else, the next record begins 64 bytes on.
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
    // When the usual first sheet is absent, the smallest worksheet name stands in. Names compare
    // as text, so "sheet10.xml" comes before "sheet2.xml".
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
    // The local header has its own name and extra lengths, which may differ from the directory's,
    // so the data's start must come from here: a header at 0 with a name of 18 and no extra field
    // gives 48.
    const qint64 start = lo + 30 + zip.u16(lo + 26) + zip.u16(lo + 28);
    if (zip.u16(lo + 8) != 0)
        fail(u"这个 Excel 文件使用了压缩格式，暂不支持直接解析；请改用同批导出的 .txt/.csv 文件，或用「另存为 "
             u"CSV」后再导入。");
    // A stored member takes as many bytes as its uncompressed size. The size comes from the
    // directory, since a local header may leave it 0. A start beyond the data, such as 120 of 100
    // bytes, gives end 100 and fails below.
    const qint64 end = std::min(count, start + qint64(chosen->uncompSize));
    if (end < start)
        fail(u"zip 数据越界");
    return ZipMember{start, end};
}

}
