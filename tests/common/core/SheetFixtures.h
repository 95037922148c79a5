/*
 * Turns tables of strings into the bytes of spreadsheet workbooks or text sheets, wholly in
 * memory. Rows become worksheet XML through the cell helpers, the XML becomes the data of a
 * Member, and zip() packs the members into one archive. The header and product builders supply
 * tables that the workbook builders and csv() all accept, so one set of rows can be written in
 * several formats. No call depends on an earlier one.
 */
#pragma once

// Builders of product-selection sheets for the importer's tests, fuzz seeds and
// benchmarks: a small ZIP writer (stored members, or deflated ones through zlib
// via qCompress) and worksheet XML.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <array>

namespace SheetFixtures {

// One file of the archive. The data is given uncompressed even with deflate set: zip() compresses
// it itself, because the headers need the plain size and checksum as well.
struct Member
{
    QByteArray name;
    QByteArray data;
    bool deflate = false;
};

// The CRC-32 that ZIP stores, worked out with one table lookup for each byte. Empty data gives 0,
// as the start value and the final inversion cancel out; the text "123456789" gives 0xCBF43926.
inline quint32 crc32(const QByteArray &data)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            // Eight steps, one for each bit of the index. The polynomial is in its bit-reversed
            // form, which is why the bits leave on the right.
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : data)
        c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Little-endian on every host, as ZIP demands; 0x0800 becomes the bytes 00 08.
inline void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

inline void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// A ZIP container holding the members in order, with an optional comment.
inline QByteArray zip(const QList<Member> &members, const QByteArray &comment = {})
{
    QByteArray out;
    QByteArray directory;
    for (const Member &member : members) {
        QByteArray body = member.data;
        if (member.deflate) // raw deflate: qCompress without its length, zlib header and checksum
            body = qCompress(member.data, 9).mid(6).chopped(4);
        // ZIP's numbers for the two methods: 8 is deflate, 0 is stored. It has to agree with what
        // body holds.
        const quint16 method = member.deflate ? 8 : 0;
        // Taken over the plain data even for a deflated member, since a reader checks it after
        // unpacking.
        const quint32 crc = crc32(member.data);
        // Read before the local header is appended, because the directory must point at the
        // header's first byte. The header takes 30 bytes before the name, so after a stored first
        // member "a" of 3 bytes the second one starts at 34.
        const quint32 offset = quint32(out.size());

        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0x0800); // names in UTF-8
        put16(out, method);
        put16(out, 0);
        // The date field packs the day in the low five bits and the month above them: 0x21 is day
        // 1 of month 1. A zero would name no valid day.
        put16(out, 0x21);
        put32(out, crc);
        put32(out, quint32(body.size()));
        put32(out, quint32(member.data.size()));
        put16(out, quint16(member.name.size()));
        put16(out, 0);
        out += member.name;
        out += body;

        // The directory entry repeats the local header's values, so a change to one must be made
        // in the other. Entries gather in their own buffer because the directory follows after the
        // last member.
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0x0800);
        put16(directory, method);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, quint32(body.size()));
        put32(directory, quint32(member.data.size()));
        put16(directory, quint16(member.name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += member.name;
    }
    // Has to be read before the directory is appended; afterwards the size would point at the
    // directory's end.
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // Written twice: the entries on this disk and the entries in total, equal in an archive of one
    // part. The field has 16 bits, so 65535 members are the limit.
    put16(out, quint16(members.size()));
    put16(out, quint16(members.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, quint16(comment.size()));
    out += comment;
    return out;
}

// HTML escaping serves for XML here: it replaces only <, >, & and the double quote, with entities
// that XML knows too.
inline QByteArray escape(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// The rows go in as they are, so the texts inside them must be escaped already.
inline QByteArray sheetXml(const QByteArray &rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>"
        + rows + "</sheetData></worksheet>";
}

// Letters for a column counted from 0: 0 is A, 25 is Z, 26 is AA. There is no zero digit, hence
// the "- 1" in each step. For 27 the loop starts at 28, puts down B, goes on with 1, puts A in
// front and ends with AB.
inline QByteArray columnName(int column)
{
    QByteArray name;
    for (++column; column > 0; column = (column - 1) / 26)
        name.prepend(char('A' + (column - 1) % 26));
    return name;
}

// Rows of inline-string cells with references.
inline QByteArray inlineRows(const QList<QStringList> &rows)
{
    QByteArray out;
    for (int r = 0; r < rows.size(); ++r) {
        // Sheet rows count from 1. An empty row still gets its element, so the rows after it keep
        // their numbers.
        const QByteArray number = QByteArray::number(r + 1);
        out += "<row r=\"" + number + "\">";
        for (int c = 0; c < rows[r].size(); ++c)
            out += "<c r=\"" + columnName(c) + number + "\" t=\"inlineStr\"><is><t>" + escape(rows[r][c])
                + "</t></is></c>";
        out += "</row>";
    }
    return out;
}

// A workbook of stored members whose first worksheet holds the rows as inline strings.
inline QByteArray inlineWorkbook(const QList<QStringList> &rows, bool deflate = false)
{
    return zip({{"[Content_Types].xml", "<Types/>", deflate},
                {"xl/workbook.xml", "<workbook/>", deflate},
                {"xl/worksheets/sheet1.xml", sheetXml(inlineRows(rows)), deflate}});
}

// A workbook whose cells all refer to a shared-string table.
inline QByteArray sharedWorkbook(const QList<QStringList> &rows)
{
    QByteArray cells;
    QByteArray table;
    // Runs on across the rows and gives each cell an entry of its own, even for a text seen
    // before. The rows {a, b} and {a} use 0, 1 and 2, which is why count and uniqueCount are both
    // 3.
    int index = 0;
    for (int r = 0; r < rows.size(); ++r) {
        const QByteArray number = QByteArray::number(r + 1);
        cells += "<row r=\"" + number + "\">";
        for (int c = 0; c < rows[r].size(); ++c) {
            cells += "<c r=\"" + columnName(c) + number + "\" t=\"s\"><v>" + QByteArray::number(index++) + "</v></c>";
            table += "<si><t>" + escape(rows[r][c]) + "</t></si>";
        }
        cells += "</row>";
    }
    const QByteArray sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst count=\"" + QByteArray::number(index)
        + "\" uniqueCount=\"" + QByteArray::number(index) + "\">" + table + "</sst>";
    return zip({{"xl/workbook.xml", "<workbook/>"},
                {"xl/sharedStrings.xml", sst},
                {"xl/worksheets/sheet1.xml", sheetXml(cells)}});
}

// The exported sheet's header labels, in positional order.
inline QStringList headerLabels()
{
    return {QStringLiteral("标题"),     QStringLiteral("产品ID"),   QStringLiteral("产品链接"),
            QStringLiteral("图片链接"), QStringLiteral("价格"),     QStringLiteral("累计销量"),
            QStringLiteral("复购率"),   QStringLiteral("店铺名称"), QStringLiteral("地址")};
}

// Product n's nine values in positional order.
inline QStringList productValues(int n)
{
    // The LL suffix keeps the sum in 64 bits, as the number does not fit into 32. Product 5 gets
    // 600000000005.
    const QString id = QString::number(600000000000LL + n);
    return {QStringLiteral("夏季 纯棉 T恤 %1 号").arg(n),
            id,
            QStringLiteral("https://detail.example/offer/%1.html").arg(id),
            QStringLiteral("//img.example/%1.jpg").arg(id),
            QStringLiteral("12.80"),
            QStringLiteral("1000+"),
            QStringLiteral("35%"),
            QStringLiteral("某店 %1").arg(n % 97),
            QStringLiteral("浙江 杭州")};
}

// The header comes on top of count: three products with a header make four rows.
inline QList<QStringList> productTable(int count, bool header)
{
    QList<QStringList> rows;
    if (header)
        rows.append(headerLabels());
    for (int n = 0; n < count; ++n)
        rows.append(productValues(n));
    return rows;
}

// The rows as lines of a text sheet (UTF-8), fields separated by `separator`.
inline QByteArray csv(const QList<QStringList> &rows, const char *lineEnd = "\n", char16_t separator = u',')
{
    // Fields are joined without quoting, so values must not hold the separator or a line break.
    // The last row ends with lineEnd too.
    QByteArray out;
    for (const QStringList &row : rows)
        out += row.join(QChar(separator)).toUtf8() + lineEnd;
    return out;
}

}
