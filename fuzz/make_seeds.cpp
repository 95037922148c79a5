// Writes the fuzz targets' starting corpora, built like the tests' sheets:
// <dir>/zip (workbooks), <dir>/sheet (worksheet and shared-string XML),
// <dir>/text (CSV lines).
#include "SheetFixtures.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

using namespace SheetFixtures;

namespace {

// Creates the folder when needed and replaces the whole file, so a second run overwrites seeds of
// the same name and leaves other files there alone.
void write(const QString &dir, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(dir);
    QFile file(dir + u'/' + name);
    // The byte count is compared because a failed write returns -1 and a short one fewer bytes;
    // qFatal then ends the program.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

}

int main(int argc, char **argv)
{
    if (argc != 2)
        qFatal("usage: make_seeds <folder>");
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString zipDir = root + QStringLiteral("/zip");
    const QString sheetDir = root + QStringLiteral("/sheet");
    const QString textDir = root + QStringLiteral("/text");

    // Both numeric entities in A1 are the same character (hex 4E2D is 20013), B1 points at shared
    // string 0, and XFD is column 16384, the last a sheet can have. Row 2 is empty, one cell has
    // no reference, and C3 stands before A3, out of column order.
    const QByteArray cells =
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>A&amp;B &lt;&#x4E2D;&#20013;&gt;</t></is></c>)"
        R"(<c r="B1" t="s"><v>0</v></c><c r="XFD1"><v>1</v></c><c/></row>)"
        R"(<row r="2"/><row r="3"><c r="C3"><v>44927</v></c><c r="A3"><is><r><t>one</t></r><r><t>two</t></r></is></c></row>)";
    // Entry 0 ends in a space marked as preserved, entry 1 splits its text over two runs beside a
    // phonetic guide, and entry 2 is empty.
    const QByteArray sharedStrings =
        R"(<sst><si><t xml:space="preserve">id </t></si><si><r><rPr><b/></rPr><t>春</t></r>)"
        R"(<r><t>装</t></r><rPh sb="0" eb="1"><t>ハル</t></rPh></si><si/></sst>)";

    write(zipDir, "header.xlsx", inlineWorkbook(productTable(3, true)));
    write(zipDir, "plain.xlsx", inlineWorkbook(productTable(2, false)));
    write(zipDir, "shared.xlsx", sharedWorkbook(productTable(3, true)));
    write(zipDir, "deflated.xlsx", inlineWorkbook(productTable(2, true), true));
    // Packs the table with the sheet, so the index 0 in B1 has an entry to find.
    write(zipDir, "cells.xlsx",
          zip({{"xl/worksheets/sheet1.xml", sheetXml(cells)}, {"xl/sharedStrings.xml", sharedStrings}}));
    // There is no sheet1 here, and the names order differently as text (sheet10 first) than by
    // number (sheet2 first).
    write(zipDir, "sheets.xlsx",
          zip({{"xl/worksheets/sheet2.xml", sheetXml(inlineRows({{"two", "2"}}))},
               {"xl/worksheets/sheet10.xml", sheetXml(inlineRows({{"ten", "10"}}))}},
              "comment"));

    write(sheetDir, "cells.xml", sheetXml(cells));
    write(sheetDir, "inline.xml", sheetXml(inlineRows(productTable(2, true))));
    write(sheetDir, "sharedStrings.xml", sharedStrings);
    // The first two turn into another entity once decoded, which shows up a second decoding pass.
    // Then come a character beyond 16 bits, a lone surrogate, a signed number, a bad hex digit and
    // a missing semicolon.
    write(sheetDir, "entities.xml", "&amp;lt; &#38;amp; &#x1F600; &#xD800; &#+65; &#x4G; &#65");

    write(textDir, "lf.csv", csv(productTable(3, true)));
    write(textDir, "crlf.csv", csv(productTable(2, false), "\r\n"));
    QStringEncoder gb18030("GB18030");
    // The CSV bytes are UTF-8, so they become a QString before being encoded again.
    write(textDir, "gb18030.csv", gb18030.encode(QString::fromUtf8(csv(productTable(3, true), "\r\n"))));
    QStringEncoder utf16le(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    write(textDir, "utf16le.txt",
          utf16le.encode(QStringLiteral("选品表\r\n") + QString::fromUtf8(csv(productTable(3, true), "\r\n"))));
    write(textDir, "unicode-text.txt", utf16le.encode(QString::fromUtf8(csv(productTable(3, true), "\r\n", u'\t'))));
    // A tab-separated sheet whose header names its columns in its own order
    // beside a note column, with a line of one cell more and comma lines.
    write(textDir, "tab-columns.txt",
          QStringLiteral("产品ID\t备注\t标题\t产品链接\t图片链接\t价格\t累计销量\t复购率\t店铺名称\t地址\r\n"
                         "1\tn\t草帽, 加厚\tl\ti\tp\ts\tr\th\tg\t多一格\r\nt,2,l,i,p,s,r,h,g\r\n")
              .toUtf8());
    QStringEncoder utf16be(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    write(textDir, "utf16be.txt", utf16be.encode(QString::fromUtf8(csv(productTable(2, true)))));
    // The first title holds unquoted commas: its line splits into 11 cells for 9 fields, so the
    // title spans three. A blank line, a whitespace-only line, a lone carriage return as line
    // break and a line one cell short follow.
    write(textDir, "commas.txt",
          QStringLiteral("\ufeff　韩版 宽松 T恤,女 夏季,纯棉 , 123456789012 ,https://x.example/o.html,"
                         "//img.example/a.jpg,12.80,1000+,35%,某店,浙江 杭州\n\n \t\nt,1,,,,,,,\r1,l,i,p,s,r,h,g\n")
              .toUtf8());
    // A sheet as a spreadsheet program writes it: every line as wide, quoted
    // cells holding commas, doubled quotes and line breaks, a quoted label.
    write(textDir, "spreadsheet.csv",
          QStringLiteral("标题,产品ID,产品链接,图片链接,价格,累计销量,复购率,店铺名称,地址,\"备注, 说明\"\r\n"
                         "\"草帽\r\n加厚\",1,l,i,p,s,r,\"某店, 旗舰\",g,\r\n"
                         "\"a \"\"b\"\"\",2,l,i,p,s,r,h,g,\"n\no\"\r\n")
              .toUtf8());
    return 0;
}
