/*
 * Runs the import parser on small text sheets, hand-built XLSX containers and sheet files, and
 * compares the rows or the error message it gives with what is expected. Bytes go through
 * decoding, line or XML scanning and row building; separate tests feed rows to the merge that
 * joins them into a product list. Several tests repeat one input with different piece sizes,
 * because a read in pieces has to give the same outcome as a read of the whole. The byte offsets
 * used to damage containers follow the ZIP record layout. Most inputs come from the SheetFixtures
 * helpers, so a change there moves the expected values here.
 */
#include "SheetFixtures.h"
#include "TestSupport.h"
#include "import/ImportParser.h"

#include <QJsonDocument>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <limits>

using namespace SheetFixtures;

namespace {

// These texts are compared for equality with the parser's messages, so a changed character on
// either side, even a full-width bracket, fails the tests. One message begins with the whole of
// another: notZip is also the start of noEocd, which is why a comparison by prefix would not tell
// a file that is too short from one without an end record.
const QString notZip = QStringLiteral("不是有效的 zip/xlsx 文件");
const QString noEocd = QStringLiteral("不是有效的 zip/xlsx 文件（找不到 EOCD）");
const QString badDirectory = QStringLiteral("zip 中央目录解析失败");
const QString badLocalHeader = QStringLiteral("zip 本地文件头解析失败");
const QString compressed = QStringLiteral(
    "这个 Excel 文件使用了压缩格式，暂不支持直接解析；请改用同批导出的 .txt/.csv 文件，或用「另存为 CSV」后再导入。");
const QString outOfRange = QStringLiteral("zip 数据越界");
const QString noSheet = QStringLiteral("未找到工作表内容（xl/worksheets/sheet1.xml）");
const QString noSharedStrings = QStringLiteral("未找到共享字符串表（xl/sharedStrings.xml）");
const QString badSharedIndex = QStringLiteral("共享字符串索引无效（xl/sharedStrings.xml）");
// tooLarge is for a file that exceeds the limit by itself, tooMuch for one that no longer fits
// into what earlier files left of it. The tests of the read budget depend on telling the two
// apart.
const QString tooLarge = QStringLiteral("文件超过 100 MB，暂不支持导入；请拆分后再导入。");
const QString tooMuch = QStringLiteral("所选文件合计超过 100 MB，超出的文件未导入；请分批导入。");

// The error message of a call, or "" when it succeeds.
template<typename F>
QString errorOf(F &&call)
{
    // An ImportError is turned into its message here. An exception of another type passes through
    // to the test, so it is not mistaken for a result.
    try {
        call();
    } catch (const ImportError &error) {
        return error.msg;
    }
    return {};
}

// Builds an expected row from nine values in the order title, offer ID, link, image, price, sales,
// repurchase rate, shop, region. The list must hold at least nine entries, since each index is
// read without a check; further ones are ignored.
ProductRow product(const QStringList &values)
{
    return ImportParser::rowFrom(
        {values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7], values[8]});
}

QStringList titlesAndIds(const QList<ProductRow> &rows)
{
    QStringList out;
    for (const ProductRow &row : rows)
        out << row.title + u'|' + row.offerId;
    return out;
}

// A workbook with the given worksheet rows (raw XML) as sheet1.
QByteArray rawWorkbook(const QByteArray &rows, const QList<Member> &more = {})
{
    // The worksheet is the first member and the caller's members follow it. Without a
    // sharedStrings.xml among them the workbook has no string table, which sharedStringFailures
    // uses to provoke that error.
    return zip(QList<Member>{{"xl/worksheets/sheet1.xml", sheetXml(rows)}} + more);
}

// Overwrites four bytes at an offset in little-endian order, as ZIP records store numbers. The
// array is taken by value and detaches on the write, so the caller's container stays intact and
// one good workbook can serve for several damaged ones. The offset plus four must lie within the
// data.
QByteArray withU32(QByteArray data, qsizetype at, quint32 value)
{
    qToLittleEndian(value, data.data() + at);
    return data;
}

QByteArray withU16(QByteArray data, qsizetype at, quint16 value)
{
    qToLittleEndian(value, data.data() + at);
    return data;
}

// Text (given as UTF-8) in GB18030.
QByteArray gb18030(const QByteArray &utf8)
{
    // The encoder is asked for by name because the QStringEncoder::Encoding values include no
    // GB18030.
    QStringEncoder encoder("GB18030");
    return encoder.encode(QString::fromUtf8(utf8));
}

// Text (given as UTF-8) in UTF-16 behind its byte order mark, as a spreadsheet
// program saves "Unicode text".
QByteArray utf16(const QByteArray &utf8, QStringEncoder::Encoding encoding)
{
    // Without WriteBom the encoder would leave out the mark, and the bytes would not say that they
    // are UTF-16 or in which byte order.
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder.encode(QString::fromUtf8(utf8));
}

// Piece sizes that cut lines, rows, cells, tags and UTF-8 sequences everywhere.
const QList<qsizetype> smallPieces = {1, 2, 3, 5, 8, 13, 64, 1000};
// A piece size no input reaches, so a read with it takes the data in one go. Such a read is the
// reference that the reads in small pieces are compared with.
constexpr qsizetype wholeText = std::numeric_limits<qsizetype>::max();

// The rows a read gives, or its error message.
struct Outcome
{
    // As outcomeOf fills it, one of the two is left empty: rows with no error, or an error with no
    // rows. Rows read before a failure do not show up here.
    QList<ProductRow> rows;
    QString error;

    // Compares the rows in order and the message too, so a read that fails where the reference
    // succeeds does not pass by having an equally empty list.
    friend bool operator==(const Outcome &, const Outcome &) = default;
};

template<typename F>
Outcome outcomeOf(F &&read)
{
    // If the read throws, its list is never built into an Outcome, and the handler returns the
    // message alone. This lets a test compare failing and succeeding reads with one QCOMPARE.
    try {
        return {read(), {}};
    } catch (const ImportError &error) {
        return {{}, error.msg};
    }
}

// QCOMPARE finds this overload through the namespace of Outcome and prints both sides with it when
// they differ. The text shows title, offer ID and region; two outcomes that differ only in the
// price, say, print alike although they are unequal. The returned array comes from QTest::toString
// and is freed by Qt Test.
char *toString(const Outcome &outcome)
{
    QStringList out;
    for (const ProductRow &row : outcome.rows)
        out << row.title + u'|' + row.offerId + u'|' + row.region;
    // The two-argument form of arg() fills both places in one pass, so a percent sign with a digit
    // inside a message is not taken for a place to fill.
    return QTest::toString(QStringLiteral("%1 [%2]").arg(outcome.error, out.join(QStringLiteral(", "))));
}

}

// Qt Test runs the private slots as tests and calls a slot ending in _data first to fill the table
// for the slot of the same name. A renamed test therefore needs its _data slot renamed too, or its
// QFETCH calls find no data.
class TestImportParser : public QObject
{
    Q_OBJECT

private slots:
    void productRowJson_data();
    void productRowJson();
    void textLines_data();
    void textLines();
    void textEncodings_data();
    void textEncodings();
    void textLineEnds();
    void merge_data();
    void merge();
    void mergeWhileReading();
    void zipMessages_data();
    void zipMessages();
    void zipMemberChoice_data();
    void zipMemberChoice();
    void zipEndRecordSearch();
    void zipMemberCutAtEnd();
    void workbookRows_data();
    void workbookRows();
    void sheetCells_data();
    void sheetCells();
    void sharedStringFailures_data();
    void sharedStringFailures();
    void entities_data();
    void entities();
    void columns_data();
    void columns();
    void files();
    void rowlessSheetMessage();
    void spreadsheetSheets_data();
    void spreadsheetSheets();
    void streamedReads_data();
    void streamedReads();
    void fileGrowsWhileRead();
};

void TestImportParser::productRowJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("decodes");
    // Holds eight of the nine keys; the region is left to the table rows, which give it as text,
    // leave it out, or give null or a number. So the rows show both that an unknown tenth key does
    // no harm and that a missing or non-text ninth one refuses the object.
    const QByteArray nine =
        R"("offerId":"1","title":"t","link":"l","image":"i","price":"p","sales":"s","repurchaseRate":"r","shop":"h")";
    QTest::newRow("all nine") << QByteArray("{" + nine + R"(,"region":"g"})") << true;
    QTest::newRow("tenth key dropped") << QByteArray("{" + nine + R"(,"region":"g","extra":1})") << true;
    QTest::newRow("region missing") << QByteArray("{" + nine + "}") << false;
    QTest::newRow("region null") << QByteArray("{" + nine + R"(,"region":null})") << false;
    QTest::newRow("region a number") << QByteArray("{" + nine + R"(,"region":5})") << false;
}

void TestImportParser::productRowJson()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, decodes);
    // Input that is no JSON object would reach fromJson as an empty object, so a typing error in
    // the table's JSON shows as a row that does not decode.
    const auto row = ProductRow::fromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(row.has_value(), decodes);
    if (!decodes)
        return;
    QCOMPARE(row->id(), QStringLiteral("1"));
    QCOMPARE(row->region, QStringLiteral("g"));
    // Writing back has to give nine keys, also for the input with the extra key, and reading that
    // again has to give an equal row.
    const QJsonObject written = row->toJson();
    QCOMPARE(written.size(), 9);
    QCOMPARE(ProductRow::fromJson(written), row);

    // A row never filled still writes its nine keys, each as an empty string and not as null. That
    // matters because fromJson refuses a null, as the table above expects for the region.
    const QJsonObject empty = ProductRow().toJson();
    QCOMPARE(empty.keys().size(), 9);
    for (const QJsonValue &value : empty)
        QCOMPARE(value, QJsonValue(QString()));
}

// Expected products are listed field by field in the parser's order, and an empty list means that
// no line of the text is a product. Unless a header decides otherwise, a comma-separated line is
// read from its end: the last eight fields are fixed and whatever stands before them is the title.
void TestImportParser::textLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("rows"); // expected rows, nine values each in positional order

    // This line splits into eleven fields at its commas. The last eight run from the offer ID to
    // the location, so the first three are joined again as the title, with the outer spaces,
    // including the ideographic one at the start, trimmed off.
    QTest::newRow("title with commas and outer spaces")
        << QStringLiteral("　韩版 宽松 T恤,女 夏季,纯棉 , 123456789012 ,https://x.example/o.html,"
                          "//img.example/a.jpg,12.80,1000+,35%,某店,浙江 杭州")
        << QList<QStringList>{{QStringLiteral("韩版 宽松 T恤,女 夏季,纯棉"), QStringLiteral("123456789012"),
                               QStringLiteral("https://x.example/o.html"), QStringLiteral("//img.example/a.jpg"),
                               QStringLiteral("12.80"), QStringLiteral("1000+"), QStringLiteral("35%"),
                               QStringLiteral("某店"), QStringLiteral("浙江 杭州")}};
    QTest::newRow("nine fields") << QStringLiteral("t,1,l,i,p,s,r,h,g")
                                 << QList<QStringList>{{"t", "1", "l", "i", "p", "s", "r", "h", "g"}};
    QTest::newRow("eight fields") << QStringLiteral("1,l,i,p,s,r,h,g") << QList<QStringList>{};
    // Nine fields with seven of them empty still make a product, because only the title and the
    // offer ID have to hold something. The next two rows empty one of those with characters that
    // trimming removes, a space with a tab and a no-break space.
    QTest::newRow("seven empty fields") << QStringLiteral("t,1,,,,,,,")
                                        << QList<QStringList>{{"t", "1", "", "", "", "", "", "", ""}};
    QTest::newRow("empty title") << QStringLiteral(" \t,1,l,i,p,s,r,h,g") << QList<QStringList>{};
    QTest::newRow("empty offer id") << QStringLiteral("t,\u00a0,l,i,p,s,r,h,g") << QList<QStringList>{};
    QTest::newRow("tabs and no-break spaces trimmed, inner spaces kept")
        << QStringLiteral("\ta b\u00a0,\u20031 ,l,i,p,s,r,h,g\u3000")
        << QList<QStringList>{{"a b", "1", "l", "i", "p", "s", "r", "h", "g"}};
    QTest::newRow("quotes are ordinary characters")
        << QStringLiteral("\"a,b\",1,l,i,p,s,r,h,g")
        << QList<QStringList>{{"\"a,b\"", "1", "l", "i", "p", "s", "r", "h", "g"}};
    QTest::newRow("blank lines between products")
        << QStringLiteral("\n  \na,1,l,i,p,s,r,h,g\n\t\n\nb,2,l,i,p,s,r,h,g\n")
        << QList<QStringList>{{"a", "1", "l", "i", "p", "s", "r", "h", "g"},
                              {"b", "2", "l", "i", "p", "s", "r", "h", "g"}};
    // Without a line feed the two products are one line of seventeen fields. The last eight are
    // fixed, so the first nine, with the carriage return among them, become the title.
    QTest::newRow("carriage returns alone make one line")
        << QStringLiteral("a,1,l,i,p,s,r,h,g\rb,2,l,i,p,s,r,h,g")
        << QList<QStringList>{{"a,1,l,i,p,s,r,h,g\rb", "2", "l", "i", "p", "s", "r", "h", "g"}};
    // This parseText takes text that is already decoded, and a mark found there is an ordinary
    // character. Removing the mark at the start of a file belongs to the decoding of bytes, which
    // textEncodings covers.
    QTest::newRow("byte order mark stays in the title")
        << QStringLiteral("\ufeff草帽,1,l,i,p,s,r,h,g")
        << QList<QStringList>{{QStringLiteral("\ufeff草帽"), "1", "l", "i", "p", "s", "r", "h", "g"}};
    // A header line is no product, wherever it stands: under a banner line, or
    // the header of a second export joined below the first.
    const QString header = QStringLiteral("标题,产品ID,产品链接,图片链接,价格,累计销量,复购率,店铺名称,地址");
    QTest::newRow("header line") << header + "\r\nt,1,l,i,p,s,r,h,g"
                                 << QList<QStringList>{{"t", "1", "l", "i", "p", "s", "r", "h", "g"}};
    QTest::newRow("header line behind a byte order mark and blank lines") << "\n \n\ufeff " + header
            + "\nt,1,l,i,p,s,r,h,g" << QList<QStringList>{{"t", "1", "l", "i", "p", "s", "r", "h", "g"}};
    QTest::newRow("header line with other labels after the offer ID")
        << QStringLiteral("标题,产品ID,链接,图片,价,销量,复购,店铺,地区\nt,1,l,i,p,s,r,h,g")
        << QList<QStringList>{{"t", "1", "l", "i", "p", "s", "r", "h", "g"}};
    QTest::newRow("header line under a banner line") << QStringLiteral("某店 12 月选品表\r\n,,,,,,,,\r\n") + header
            + "\r\nt,1,l,i,p,s,r,h,g" << QList<QStringList>{{"t", "1", "l", "i", "p", "s", "r", "h", "g"}};
    QTest::newRow("header lines of two sheets joined")
        << header + "\nt,1,l,i,p,s,r,h,g\n" + header + "\nu,2,l,i,p,s,r,h,g"
        << QList<QStringList>{{"t", "1", "l", "i", "p", "s", "r", "h", "g"},
                              {"u", "2", "l", "i", "p", "s", "r", "h", "g"}};
    // The second field is exactly a label here, yet the line is a product: its first field merely
    // starts with the title's label and does not equal it.
    QTest::newRow("a title that only begins with the label")
        << QStringLiteral("标题党 草帽,产品ID,l,i,p,s,r,h,g")
        << QList<QStringList>{
               {QStringLiteral("标题党 草帽"), QStringLiteral("产品ID"), "l", "i", "p", "s", "r", "h", "g"}};
    // What a spreadsheet program saves as "Unicode text": tabs between the
    // fields, a header line first.
    const QString tabHeader =
        QStringLiteral("标题\t产品ID\t产品链接\t图片链接\t价格\t累计销量\t复购率\t店铺名称\t地址");
    QTest::newRow("tab-separated header: its lines split on tabs") << tabHeader
            + "\r\nt\t1\tl\ti\tp\ts\tr\th\tg\r\n" << QList<QStringList>{{"t", "1", "l", "i", "p", "s", "r", "h", "g"}};
    QTest::newRow("a field holding commas stays one field between tabs")
        << tabHeader + "\n草帽, 加厚款\t1\tl\ti\t1,280.00\t1,000+\tr\t某店,旗舰\t浙江, 杭州"
        << QList<QStringList>{{"草帽, 加厚款", "1", "l", "i", "1,280.00", "1,000+", "r", "某店,旗舰", "浙江, 杭州"}};
    QTest::newRow("tab-separated: empty fields at the line's end, spaces trimmed") << tabHeader
            + "\n\u3000t \t 1\tl\t\t\t\t\t\t\n" << QList<QStringList>{{"t", "1", "l", "", "", "", "", "", ""}};
    QTest::newRow("tab-separated header under a banner, behind a byte order mark") << "某店选品表\n\n\ufeff" + tabHeader
            + "\nt\t1\tl\ti\tp\ts\tr\th\tg" << QList<QStringList>{{"t", "1", "l", "i", "p", "s", "r", "h", "g"}};
    QTest::newRow("tab-separated: a line of too few fields is skipped")
        << tabHeader + "\nt\t1\tl\ti\tp\ts\tr\th\nu\t2\tl\ti\tp\ts\tr\th\tg"
        << QList<QStringList>{{"u", "2", "l", "i", "p", "s", "r", "h", "g"}};
    // A cell a seller adds after the location (a note) shifts nothing: each
    // field is read from the column its label names.
    QTest::newRow("tab-separated: a tenth cell is no field, commas stay in the title")
        << tabHeader + "\n草帽, 加厚款\t1\tl\ti\tp\ts\tr\th\tg\t包邮, 备注"
        << QList<QStringList>{{"草帽, 加厚款", "1", "l", "i", "p", "s", "r", "h", "g"}};
    // The title comes from the third column and the offer ID from the first, as the header places
    // them. The second line has nine cells under ten labels, so nothing stands in the location's
    // column and the line is skipped.
    QTest::newRow("tab-separated header in its own order, with a column of another name")
        << QStringLiteral("产品ID\t备注\t标题\t产品链接\t图片链接\t价格\t累计销量\t复购率\t店铺名称\t地址\n"
                          "1\tn\tt\tl\ti\tp\ts\tr\th\tg\n"
                          "2\tn\tu\tl\ti\tp\ts\tr\th")
        << QList<QStringList>{{"t", "1", "l", "i", "p", "s", "r", "h", "g"}};
    // Comma-separated product lines under a tab-separated header are read as
    // they always were, tabs at their edges trimmed.
    QTest::newRow("tab-separated header: comma-separated lines read as before")
        << tabHeader + "\nt,1,l,i,p,s,r,h,g\n\tu,2,l,i,p,s,r,h,g\t\t\nv\t3\tl\ti\tp\ts\tr\th\tg"
        << QList<QStringList>{{"t", "1", "l", "i", "p", "s", "r", "h", "g"},
                              {"u", "2", "l", "i", "p", "s", "r", "h", "g"},
                              {"v", "3", "l", "i", "p", "s", "r", "h", "g"}};
    // A comma sheet stays one: a tab-separated line after its header is no
    // product, and tabs around its fields are trimmed as ever.
    QTest::newRow("comma header: tab-separated lines stay unread")
        << header + "\nt\t1\tl\ti\tp\ts\tr\th\tg\n\tu\t,2,l,i,p,s,r,h,g"
        << QList<QStringList>{{"u", "2", "l", "i", "p", "s", "r", "h", "g"}};
    // The export's own lines: the last eight fields are fixed whatever they
    // hold, empty ones too, and the title takes the rest, commas and all.
    // Lines of other widths, or no header naming the nine columns, show that
    // no spreadsheet program wrote the sheet.
    QTest::newRow("export lines: empty last fields are fields")
        << QStringLiteral("a,b,1,l,i,p,s,r,h,g, ,\nt,1,l,i,p,s,r,h,,")
        << QList<QStringList>{{"a,b,1,l", "i", "p", "s", "r", "h", "g", "", ""},
                              {"t,1", "l", "i", "p", "s", "r", "h", "", ""}};
    // The expected product of three tables below. Its line has ten fields, the last one empty, so
    // the eight fixed fields start at 1001 and the two before them form the title.
    const QStringList strawHat{QStringLiteral("儿童草帽,防晒"), "1001", "l", "i", "9.9", "100", "35%",
                               QStringLiteral("某店"),          ""};
    QTest::newRow("export line: a comma in the title, the location empty")
        << QStringLiteral("儿童草帽,防晒,1001,l,i,9.9,100,35%,某店,") << QList<QStringList>{strawHat};
    QTest::newRow("export lines under the export's header: trailing empty fields, commas in titles")
        << header
            + QStringLiteral("\r\n儿童草帽,防晒,1001,l,i,9.9,100,35%,某店,\r\n凉帽,1002,l,i,9.9,100,35%,某店,浙江\r\n"
                             "草帽,防晒,加厚,1003,l,i,,,,,\r\n\"爆款\" 草帽,1004,l,i,p,s,r,h,g\r\n")
        << QList<QStringList>{strawHat,
                              {QStringLiteral("凉帽"), "1002", "l", "i", "9.9", "100", "35%", QStringLiteral("某店"),
                               QStringLiteral("浙江")},
                              {QStringLiteral("草帽,防晒,加厚"), "1003", "l", "i", "", "", "", "", ""},
                              {QStringLiteral("\"爆款\" 草帽"), "1004", "l", "i", "p", "s", "r", "h", "g"}};
    // Header and first line are both ten fields wide, so reading by columns would give the title
    // 儿童草帽 and the offer ID 防晒. The second line has nine fields, and that other width makes the
    // whole sheet be read from the line ends instead. An empty label names no further column,
    // unlike a note's label in the tables below.
    QTest::newRow("export lines under a header ending in an empty cell")
        << header + QStringLiteral(",\n儿童草帽,防晒,1001,l,i,9.9,100,35%,某店,\n凉帽,1002,l,i,9.9,100,35%,某店,浙江")
        << QList<QStringList>{strawHat,
                              {QStringLiteral("凉帽"), "1002", "l", "i", "9.9", "100", "35%", QStringLiteral("某店"),
                               QStringLiteral("浙江")}};
    // The header and both lines look nine fields wide, but a quoted cell opened by the first quote
    // would run to the end of the text and swallow the second product. The quote is therefore kept
    // as a character of the title.
    QTest::newRow("export lines of one width: a quote left open to the end")
        << header + "\n\"a,1,l,i,p,s,r,h,g\nb,2,l,i,p,s,r,h,g"
        << QList<QStringList>{{"\"a", "1", "l", "i", "p", "s", "r", "h", "g"},
                              {"b", "2", "l", "i", "p", "s", "r", "h", "g"}};
    // This quote stands inside the field and not at its start, so it opens no quoted cell and
    // stays in the title.
    QTest::newRow("export lines of one width: an inch mark in a title")
        << header + QStringLiteral("\n14\" 电脑包,1,l,i,p,s,r,h,g\nb,2,l,i,p,s,r,h,g")
        << QList<QStringList>{{QStringLiteral("14\" 电脑包"), "1", "l", "i", "p", "s", "r", "h", "g"},
                              {"b", "2", "l", "i", "p", "s", "r", "h", "g"}};
    // The first product stands above the header that would name its column. It is read all the
    // same, and the quotes around b stay in the title, as in the export's own lines.
    QTest::newRow("export lines of one width: a product above the header")
        << "a,1,l,i,p,s,r,h,g\n" + header + "\n\"b\",2,l,i,p,s,r,h,g"
        << QList<QStringList>{{"a", "1", "l", "i", "p", "s", "r", "h", "g"},
                              {"\"b\"", "2", "l", "i", "p", "s", "r", "h", "g"}};
    // A sheet a spreadsheet program wrote: every line as wide as its widest,
    // a header naming the nine columns, a cell holding a comma, a quote or a
    // line break in quotes. Each field is read from its header's column.
    QTest::newRow("spreadsheet: a note column, quoted cells with commas and doubled quotes")
        << header + ",备注\n\"a,\"\"b\"\"\",1,l,i,p,s,r,h,g,\"n, o\"\n\"c,d\",2,l,i,p,s,r,h,g,"
        << QList<QStringList>{{"a,\"b\"", "1", "l", "i", "p", "s", "r", "h", "g"},
                              {"c,d", "2", "l", "i", "p", "s", "r", "h", "g"}};
    QTest::newRow("spreadsheet: a header label holding a comma")
        << header + ",\"备注, 说明\"\nt,1,l,i,p,s,r,h,g,n\n\"a,b\",2,l,i,p,s,r,h,g,"
        << QList<QStringList>{{"t", "1", "l", "i", "p", "s", "r", "h", "g"},
                              {"a,b", "2", "l", "i", "p", "s", "r", "h", "g"}};
    // A line break inside a cell comes out as a bare line feed, also where the file has CR LF. The
    // last part of the note holds nine fields between commas; taken as a line of its own it would
    // be a product titled S with the offer ID M.
    QTest::newRow("spreadsheet: cells over two lines, CR LF line ends")
        << header
            + QStringLiteral(",备注\r\n\"草帽\r\n加厚\",1,l,i,p,s,r,h,g,\r\n"
                             "u,2,l,i,p,s,r,h,g,\"尺码\r\n\r\nS,M,L,XL,XXL,2XL,3XL,4XL,5XL\"\r\n")
        << QList<QStringList>{{QStringLiteral("草帽\n加厚"), "1", "l", "i", "p", "s", "r", "h", "g"},
                              {"u", "2", "l", "i", "p", "s", "r", "h", "g"}};
    QTest::newRow("spreadsheet: nine columns, a quoted shop with a comma, doubled quotes")
        << header + QStringLiteral("\nt,1,l,i,p,s,r,\"某店, 旗舰\",g\n\"a \"\"b\"\" c\",2,l,i,p,s,r,h,g")
        << QList<QStringList>{{"t", "1", "l", "i", "p", "s", "r", QStringLiteral("某店, 旗舰"), "g"},
                              {"a \"b\" c", "2", "l", "i", "p", "s", "r", "h", "g"}};
    // A line of another width in a sheet whose header names a column the
    // export has none of (a seller's note) makes no export of the sheet: the
    // lines of the header's width stay read by its columns, and a line added
    // by hand (nine fields, no note) is read as the export's own.
    QTest::newRow("spreadsheet with a note column: a line of another width")
        << header + ",备注\n\"a,\"\"b\"\"\",1,l,i,p,s,r,h,g,\"n, o\"\nc,d,2,l,i,p,s,r,h,g,,"
        << QList<QStringList>{{"a,\"b\"", "1", "l", "i", "p", "s", "r", "h", "g"},
                              {"c,d", "2", "l", "i", "p", "s", "r", "h", "g"}};
    QTest::newRow("spreadsheet with a note column: a nine-field line added by hand")
        << header + ",备注\nt,1,l,i,p,s,r,h,g,\n\"a,b\",2,l,i,p,s,r,h,g,\"n, o\"\nu,3,l,i,p,s,r,h,g"
        << QList<QStringList>{{"t", "1", "l", "i", "p", "s", "r", "h", "g"},
                              {"a,b", "2", "l", "i", "p", "s", "r", "h", "g"},
                              {"u", "3", "l", "i", "p", "s", "r", "h", "g"}};
    QTest::newRow("spreadsheet: a banner and an empty row above the header")
        << QStringLiteral("某店 12 月选品表,,,,,,,,\n,,,,,,,,\n") + header + "\n\"a,b\",1,l,i,p,s,r,h,g"
        << QList<QStringList>{{"a,b", "1", "l", "i", "p", "s", "r", "h", "g"}};
    // Quoted cells work the same between tabs. The line feed at the end of the last cell lies
    // inside the quotes and is kept in the value, where an unquoted field would have its outer
    // white space trimmed.
    QTest::newRow("spreadsheet, tab-separated: a cell over two lines")
        << tabHeader + "\n\"草帽\n加厚\"\t1\tl\ti\tp\ts\tr\th\tg\nu\t2\tl\ti\tp\ts\tr\th\t\"g\n\""
        << QList<QStringList>{{QStringLiteral("草帽\n加厚"), "1", "l", "i", "p", "s", "r", "h", "g"},
                              {"u", "2", "l", "i", "p", "s", "r", "h", "g\n"}};
    QTest::newRow("header in another order: no product, its lines read by its columns")
        << QStringLiteral("产品ID,标题,产品链接,图片链接,价格,累计销量,复购率,店铺名称,地址\n1,t,l,i,p,s,r,h,g")
        << QList<QStringList>{{"t", "1", "l", "i", "p", "s", "r", "h", "g"}};
    // A cell that is quoted from end to end loses its quotes and has the doubled ones halved. The
    // last cell goes on after its closing quote, so it counts as plain text and keeps both quotes.
    QTest::newRow("tab-separated: a quoted cell loses its quotes")
        << tabHeader + "\n\"草帽 \"\"加厚\"\"款\"\t1\tl\ti\tp\ts\tr\th\t\"a\"b"
        << QList<QStringList>{{"草帽 \"加厚\"款", "1", "l", "i", "p", "s", "r", "h", "\"a\"b"}};
    QTest::newRow("only blank lines") << QStringLiteral(" \n\t\r\n\u3000") << QList<QStringList>{};
    QTest::newRow("empty") << QString() << QList<QStringList>{};
}

// The lists are compared as a whole, so the order, the number and each field of the products
// count. An extra product made from a header or a banner fails the test just as a missing one
// does.
void TestImportParser::textLines()
{
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, rows);
    QList<ProductRow> expected;
    for (const QStringList &values : rows)
        expected << product(values);
    QCOMPARE(ImportParser::parseText(text), expected);
}

void TestImportParser::textEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("titles");
    const QByteArray header =
        QStringLiteral("标题,产品ID,产品链接,图片链接,价格,累计销量,复购率,店铺名称,地址\r\n").toUtf8();
    // The second title holds a character outside the basic plane. It takes four bytes in UTF-8, in
    // GB18030 and, as two surrogates, in UTF-16, so a piece boundary can fall inside it in each
    // encoding.
    const QByteArray rows = QStringLiteral("儿童 草帽,1001,l,i,9.9,1000+,35%,某店,浙江\r\n"
                                           "€ 凉帽 𠀀,1002,l,i,9.9,1000+,35%,某店,浙江\r\n")
                                .toUtf8();
    const QStringList both{QStringLiteral("儿童 草帽"), QStringLiteral("€ 凉帽 𠀀")};
    QTest::newRow("UTF-8") << header + rows << both;
    QTest::newRow("UTF-8 with a byte order mark") << "\xEF\xBB\xBF" + header + rows << both;
    // As a spreadsheet program saves a .csv on a Chinese system.
    QTest::newRow("GB18030") << gb18030(header + rows) << both;
    // A byte order mark says what the text is, whatever else the bytes could
    // be, and is no part of it.
    QTest::newRow("UTF-8 byte order mark, then bytes also valid GB18030")
        << QByteArray("\xEF\xBB\xBFt,1,l,i,p,s,r,h,g\xE4\xB8") << QStringList{QStringLiteral("t")};
    QTest::newRow("UTF-16LE") << utf16(header + rows, QStringEncoder::Utf16LE) << both;
    QTest::newRow("UTF-16BE") << utf16(header + rows, QStringEncoder::Utf16BE) << both;
    // The last CR LF is cut off while the text is still UTF-8, where it is two bytes. After
    // encoding to UTF-16 it would be four.
    QTest::newRow("UTF-16LE under a banner, no final line feed")
        << utf16("选品表\r\n" + header + rows.chopped(2), QStringEncoder::Utf16LE) << both;
    // A spreadsheet program's "Unicode text": UTF-16LE behind its mark, tabs
    // between the fields, a comma inside one.
    QTest::newRow("UTF-16LE, tab-separated")
        << utf16(csv({headerLabels(),
                      {"儿童 草帽", "1001", "l", "i", "9.9", "1,000+", "35%", "某店", "浙江"},
                      {"€ 凉帽, 𠀀", "1002", "l", "i", "9.9", "1000+", "35%", "某店", "浙江"}},
                     "\r\n", u'\t'),
                 QStringEncoder::Utf16LE)
        << QStringList{QStringLiteral("儿童 草帽"), QStringLiteral("€ 凉帽, 𠀀")};
    // In GB18030 the byte E9 starts a character of several bytes, but a comma cannot follow it
    // there, so that reading fails as well. The text is then taken as UTF-8 with a replacement
    // character, and the comma after it still separates the fields.
    QTest::newRow("neither UTF-8 nor GB18030: U+FFFD for the broken bytes")
        << QByteArray("caf\xe9,1,l,i,p,s,r,h,g\n") << QStringList{QStringLiteral("caf\ufffd")};
}

void TestImportParser::textEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, titles);
    // Five bytes are fewer than a line and do not divide evenly by two, three or four, so pieces
    // end inside characters of each encoding. The default size shows the same input in one piece.
    for (const qsizetype piece : {qsizetype(5), ImportParser::defaultPieceSize}) {
        MemorySource source(bytes);
        QStringList read;
        for (const ProductRow &row : ImportParser::parseText(source, piece))
            read << row.title;
        QCOMPARE(read, titles);
    }
}

// The rows read from lines ending in LF are checked first, by number and by the third product, and
// then serve as the reference. The text with CR LF must match them, also when its last two
// characters are missing and the final line simply ends.
void TestImportParser::textLineEnds()
{
    const QList<QStringList> table = productTable(3, false);
    const QList<ProductRow> lf = ImportParser::parseText(QString::fromUtf8(csv(table, "\n")));
    QCOMPARE(lf.size(), 3);
    QCOMPARE(lf[2], product(productValues(2)));
    QCOMPARE(ImportParser::parseText(QString::fromUtf8(csv(table, "\r\n"))), lf);
    QCOMPARE(ImportParser::parseText(QString::fromUtf8(csv(table, "\r\n").chopped(2))), lf);
}

void TestImportParser::merge_data()
{
    QTest::addColumn<QStringList>("existing"); // "offerId:title"
    QTest::addColumn<QStringList>("incoming");
    QTest::addColumn<QStringList>("merged");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("updated");

    // Traced: 3:C is new and goes to the end, 1:A2 replaces 1:A where it stands, :X has no ID and
    // is skipped, and 3:C2 replaces the row added a moment before. That makes one added and two
    // updated, so an ID repeated within the import counts as an update.
    QTest::newRow("update in place, add after, skip empty ids")
        << QStringList{"1:A", "2:B"} << QStringList{"3:C", "1:A2", ":X", "3:C2"} << QStringList{"1:A2", "2:B", "3:C2"}
        << 1 << 2;
    QTest::newRow("into an empty list") << QStringList{} << QStringList{"1:A", "2:B", "3:C"}
                                        << QStringList{"1:A", "2:B", "3:C"} << 3 << 0;
    QTest::newRow("re-import") << QStringList{"1:A", "2:B"} << QStringList{"2:B2", "1:A2"}
                               << QStringList{"1:A2", "2:B2"} << 0 << 2;
    // The first row with ID 1 is replaced and the second is left as it was. A row without an ID
    // that is already in the list stays too; the rule to skip empty IDs concerns incoming rows.
    QTest::newRow("hand-edited list with an id twice") << QStringList{"1:A", "1:A'", ":E"} << QStringList{"1:N", "2:B"}
                                                       << QStringList{"1:N", "1:A'", ":E", "2:B"} << 1 << 1;
}

void TestImportParser::merge()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, incoming);
    // Splits "offerId:title" at the first colon; the link is the same for each row and plays no
    // part in the comparison. Text before a missing ID, as in ":X", gives an empty offer ID.
    const auto rows = [](const QStringList &specs) {
        QList<ProductRow> out;
        for (const QString &spec : specs)
            out << ProductRow{spec.section(u':', 0, 0), spec.section(u':', 1), QStringLiteral("link")};
        return out;
    };
    const ImportParser::MergeResult result = ImportParser::merge(rows(existing), rows(incoming));
    QStringList merged;
    for (const ProductRow &row : result.list)
        merged << row.offerId + u':' + row.title;
    QTEST(merged, "merged");
    QTEST(result.added, "added");
    QTEST(result.updated, "updated");
}

void TestImportParser::mergeWhileReading()
{
    const auto ids = [](const QList<ProductRow> &rows) {
        QStringList out;
        for (const ProductRow &row : rows)
            out << row.offerId + u':' + row.title;
        return out;
    };
    // A sheet that fails part way is taken back: replaced rows return, added
    // rows go, and the first row of an ID twice in the list stays the one found.
    ImportParser::ProductMerge merge(
        {ProductRow{"1", "A"}, ProductRow{"1", "A'"}, ProductRow{"", "E"}, ProductRow{"2", "B"}});
    // The first sheet adds ID 3 and replaces the first row with ID 1, and keep() makes both
    // lasting. These are the two rows that keptRows() reports after the failed sheet has been
    // taken back.
    merge.add(ProductRow{"3", "C"});
    merge.add(ProductRow{"1", "N"});
    merge.keep();
    // The second sheet touches a row from the starting list, a new ID, and two rows that the first
    // sheet had changed or added. Taking it back must restore 1:N and 3:C, the state at the last
    // keep(), and not the state at the start.
    for (const auto &[id, title] : {std::pair{"2", "X"}, {"4", "D"}, {"1", "M"}, {"3", "Y"}})
        merge.add(ProductRow{id, title});
    merge.takeBack();
    QCOMPARE(merge.keptRows(), 2);
    // After the rollback ID 4 must count as new again, so the lookup may not remember the removed
    // row. ID 1 must still lead to the first of its two rows, as the expected "1:Z", "1:A'" shows.
    merge.add(ProductRow{"1", "Z"});
    merge.add(ProductRow{"4", "F"});
    merge.keep();
    QCOMPARE(merge.keptRows(), 4);
    ImportParser::MergeResult result = merge.take();
    QCOMPARE(ids(result.list), (QStringList{"1:Z", "1:A'", ":E", "2:B", "3:C", "4:F"}));
    // The counts cover the kept sheets: IDs 3 and 4 were added, and ID 1 was updated once in each
    // of the two. The four rows of the sheet taken back add nothing.
    QCOMPARE(result.added, 2);
    QCOMPARE(result.updated, 2);

    // Enough IDs for the table to grow several times.
    QList<ProductRow> incoming;
    QStringList expected;
    // The IDs run from 0 to 2999 and begin again, so 0 to 1999 come twice. ID 5 first gets the
    // title 5 and later 3005, while ID 2500 keeps its only title; hence 3000 added and 2000
    // updated, in the order of first appearance.
    for (int i = 0; i < 5000; ++i)
        incoming << ProductRow{QString::number(i % 3000), QString::number(i)};
    for (int i = 0; i < 3000; ++i)
        expected << QString::number(i) + u':' + QString::number(i < 2000 ? i + 3000 : i);
    result = ImportParser::merge({}, incoming);
    QCOMPARE(ids(result.list), expected);
    QCOMPARE(result.added, 3000);
    QCOMPARE(result.updated, 2000);
}

void TestImportParser::zipMessages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // The fixture writes no archive comment here, so the end record is exactly the last 22 bytes.
    // Its field at offset 16 gives the start of the central directory.
    const QByteArray good = inlineWorkbook(productTable(1, true));
    const qsizetype eocd = good.size() - 22;
    const qsizetype directory = qFromLittleEndian<quint32>(good.constData() + eocd + 16);
    // The worksheet is the third member; its directory record follows two others.
    qsizetype sheetRecord = directory;
    // A directory record is 46 bytes plus its name, whose length stands at offset 28. Extra fields
    // and record comments are not added to the step, so this holds as long as the fixture writes
    // none; otherwise the patches below would hit the wrong bytes.
    for (int i = 0; i < 2; ++i)
        sheetRecord += 46 + qFromLittleEndian<quint16>(good.constData() + sheetRecord + 28);
    // Offset 42 of a directory record holds the position of the member's local header. That is
    // where the damaged copies below are changed.
    const quint32 sheetHeader = qFromLittleEndian<quint32>(good.constData() + sheetRecord + 42);

    // One byte less than the smallest end record, so the file is refused before a search. The next
    // row is long enough but holds no signature, which gives the other message.
    QTest::newRow("21 bytes") << QByteArray(21, '\0') << notZip;
    QTest::newRow("no end record") << QByteArray(4096, 'x') << noEocd;
    // The container has three members; a count of 4 sends the reader past the last directory
    // record, where no further one begins.
    QTest::newRow("more records than the directory holds") << withU16(good, eocd + 10, 4) << badDirectory;
    QTest::newRow("directory past the end") << withU32(good, eocd + 16, quint32(good.size())) << badDirectory;
    QTest::newRow("local header lacks its signature") << withU32(good, sheetHeader, 0x12345678) << badLocalHeader;
    // Ten bytes are left at that position, fewer than the 30 a local header has before its name.
    QTest::newRow("local header past the end")
        << withU32(good, sheetRecord + 42, quint32(good.size() - 10)) << badLocalHeader;
    QTest::newRow("deflated") << inlineWorkbook(productTable(1, true), true) << compressed;
    QTest::newRow("deflated sheet, the other members stored")
        << zip({{"xl/workbook.xml", "<workbook/>"},
                {"xl/sharedStrings.xml", "<sst><si><t>x</t></si></sst>"},
                {"xl/worksheets/sheet1.xml", sheetXml(R"(<row><c><v>1</v></c></row>)"), true}})
        << compressed;
    // The worksheet itself can be read here. The error has to come from the string table, which is
    // needed because one cell is of type "s".
    QTest::newRow("stored sheet, deflated shared strings")
        << zip({{"xl/worksheets/sheet1.xml", sheetXml(R"(<row><c t="s"><v>0</v></c><c><v>1</v></c></row>)")},
                {"xl/sharedStrings.xml", "<sst><si><t>x</t></si></sst>", true}})
        << compressed;
    // Offset 28 of the local header is the length of its extra field. Member data starts after the
    // header, the name and this field, so 65,535 puts the start beyond the end of a small file
    // although the header itself is sound.
    QTest::newRow("data begins past the end") << withU16(good, sheetHeader + 28, 0xFFFF) << outOfRange;
    // An end record alone, with zero members, is a valid empty container. It therefore fails for
    // want of a worksheet and not as a broken file.
    QTest::newRow("empty container") << withU32(QByteArray(22, '\0'), 0, 0x06054b50) << noSheet;
    QTest::newRow("no worksheet") << zip({{"xl/workbook.xml", "<workbook/>"}}) << noSheet;
}

void TestImportParser::zipMessages()
{
    QFETCH(QByteArray, bytes);
    QTEST(errorOf([&] { ImportParser::parseXlsx(bytes); }), "message");
}

// The test asks for sheet1.xml, and the content tells which member was taken. When that name is
// absent, the expected choice is the first of the other numbered sheets in the order of their
// names as text, wherever they stand in the container.
void TestImportParser::zipMemberChoice_data()
{
    QTest::addColumn<QList<QByteArray>>("names"); // member i holds "member i"
    QTest::addColumn<QString>("chosen");
    const auto list = [](std::initializer_list<const char *> names) {
        QList<QByteArray> out;
        for (const char *name : names)
            out << name;
        return out;
    };
    QTest::newRow("sheet1 by name") << list({"xl/worksheets/sheet2.xml", "xl/worksheets/sheet1.xml"}) << "member 1";
    QTest::newRow("sheet2 and sheet3") << list({"xl/worksheets/sheet3.xml", "xl/worksheets/sheet2.xml"}) << "member 1";
    // As text, "sheet10" sorts before "sheet2", since 1 comes before 2, so the sheet with the
    // larger number is chosen. workbookRows has the same case with real rows.
    QTest::newRow("sheet2 and sheet10") << list({"xl/worksheets/sheet2.xml", "xl/worksheets/sheet10.xml"})
                                        << "member 1";
    QTest::newRow("same name twice") << list({"xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"}) << "member 0";
    // These names are near misses: no number, a letter in place of it, a line feed after the
    // ending, a longer ending, and a subfolder. The line feed case shows that the whole name has
    // to match up to its last character.
    QTest::newRow("not worksheets") << list({"xl/worksheets/sheet.xml", "xl/worksheets/sheetA.xml",
                                             "xl/worksheets/sheet2.xml\n", "xl/worksheets/sheet2.xml.rels",
                                             "xl/worksheets/_rels/sheet2.xml"})
                                    << QString();
    QTest::newRow("full-width digits count as digits")
        << list({"xl/worksheets/sheetA.xml", "xl/worksheets/sheet\xef\xbc\x92.xml"}) << "member 1";
}

void TestImportParser::zipMemberChoice()
{
    QFETCH(QList<QByteArray>, names);
    QList<Member> members;
    for (int i = 0; i < names.size(); ++i)
        members << Member{names[i], "member " + QByteArray::number(i)};
    const auto found = ImportParser::findZipEntry(zip(members), QStringLiteral("xl/worksheets/sheet1.xml"));
    // A missing member becomes an empty string here and matches the table's QString(). The two
    // cannot be confused with a found member, because none of the members is empty.
    QTEST(found.value_or(QString()), "chosen");
}

void TestImportParser::zipEndRecordSearch()
{
    const QString name = QStringLiteral("xl/worksheets/sheet1.xml");
    const QList<Member> members{{name.toUtf8(), "content"}};
    // The comment's length is a 16-bit field, so 65,535 bytes is the longest comment there can be.
    // The record then starts 65,557 bytes before the end of the file, the farthest place where a
    // search has to look.
    QCOMPARE(ImportParser::findZipEntry(zip(members, QByteArray(65535, 'c')), name), QStringLiteral("content"));

    // More than 65,535 bytes behind the record's fixed part hide it.
    QCOMPARE(errorOf([&] { ImportParser::findZipEntry(zip(members, QByteArray(65535, 'c')) + 'x', name); }), noEocd);

    // A signature inside the comment is taken for the record.
    QByteArray fake(22, '\0');
    qToLittleEndian<quint32>(0x06054b50, fake.data());
    QCOMPARE(ImportParser::findZipEntry(zip(members, "ab" + fake), name), std::nullopt);
}

void TestImportParser::zipMemberCutAtEnd()
{
    const QString name = QStringLiteral("xl/worksheets/sheet1.xml");
    const QByteArray container = zip({{name.toUtf8(), "0123456789"}});
    const qsizetype directory = qFromLittleEndian<quint32>(container.constData() + container.size() - 22 + 16);
    // Offset 24 of the directory record is the member's size, and it is the one field changed, so
    // the amount read must depend on it. The value is close to 4 GiB, far more than the file
    // holds.
    const QByteArray grown = withU32(container, directory + 24, 0xFFFFFFF0u);
    // The member's data runs on to the end of the file, over the directory.
    const auto content = ImportParser::findZipEntry(grown, name);
    QVERIFY(content);
    QVERIFY(content->startsWith(u"0123456789"));
    // The ten digits are the real content. After them comes the directory, whose record repeats
    // the member's name; finding it there proves that the read was cut at the end of the file and
    // not refused.
    QVERIFY(content->mid(10).contains(name));
}

void TestImportParser::workbookRows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows"); // title|offerId

    const QStringList first = {productValues(0)[0] + u'|' + productValues(0)[1],
                               productValues(1)[0] + u'|' + productValues(1)[1]};
    QTest::newRow("header row, inline strings") << inlineWorkbook(productTable(2, true)) << first;
    QTest::newRow("no header row") << inlineWorkbook(productTable(2, false)) << first;
    QTest::newRow("shared strings") << sharedWorkbook(productTable(2, true)) << first;
    QTest::newRow("header row only") << inlineWorkbook(productTable(0, true)) << QStringList{};
    QStringList many;
    for (int n = 0; n < 500; ++n)
        many << productValues(n)[0] + u'|' + productValues(n)[1];
    QTest::newRow("a shared-string table of several thousand strings")
        << sharedWorkbook(productTable(500, true)) << many;
    // A sheet without rows is a success with an empty list. The parser throws for a missing sheet
    // but not for an empty one.
    QTest::newRow("no rows") << rawWorkbook({}) << QStringList{};

    // The labels are trimmed before they are compared, and columns with unknown labels are passed
    // over. The title is thus taken from the third column and the offer ID from the second.
    QTest::newRow("labels among unknown columns, in any order")
        << rawWorkbook(inlineRows({{"序号", "产品ID", " 标题 ", "Price"}, {"1", "42", "Shirt", "9"}}))
        << QStringList{"Shirt|42"};
    // The price label alone turns the row into a header, and from then on no column is known for
    // title or offer ID. The row below has neither and gives no product.
    QTest::newRow("one label only is still a header")
        << rawWorkbook(inlineRows({{"价格", "x"}, {"t", "1"}})) << QStringList{};
    // Neither a space inside a label nor another case is forgiven. Without a header the columns
    // count by position, so this row itself becomes a product too.
    QTest::newRow("labels differ in case or spacing: no header")
        << rawWorkbook(inlineRows({{"标 题", "产品id", "title"}, {"t", "1"}})) << QStringList{"标 题|产品id", "t|1"};
    // The first row has cells in both title columns and takes "b" from the later one. The second
    // row ends after the offer ID, so the title falls back to the first column.
    QTest::newRow("two title columns: the later present one wins")
        << rawWorkbook(inlineRows({{"标题", "产品ID", "标题"}, {"a", "1", "b"}, {"a", "2"}}))
        << QStringList{"b|1", "a|2"};
    QTest::newRow("only sheet2 and sheet10: sheet10 is read")
        << zip({{"xl/worksheets/sheet2.xml", sheetXml(inlineRows({{"two", "2"}}))},
                {"xl/worksheets/sheet10.xml", sheetXml(inlineRows({{"ten", "10"}}))}})
        << QStringList{"ten|10"};
    // Entities are decoded once. In the shared string "&#38;amp;" becomes "&amp;" and stays so,
    // although the result looks like an entity again.
    QTest::newRow("entities in inline and shared strings")
        << zip({{"xl/worksheets/sheet1.xml",
                 sheetXml(R"(<row><c t="inlineStr"><is><t>A&amp;B &lt;&#x4E2D;&#20013;&gt;</t></is></c>)"
                          R"(<c t="s"><v>0</v></c></row>)")},
                {"xl/sharedStrings.xml", "<sst><si><t>&#38;amp;&quot;1&apos;</t></si></sst>"}})
        << QStringList{u"A&B <中中>|&amp;\"1'"_qs};
    // The first cell points to entry 1 and the second to entry 0. The two runs of entry 1 are
    // joined to 春装, its phonetic reading is left out, and the space that entry 0 preserves is gone
    // from the offer ID.
    QTest::newRow("rich shared string: all runs, no phonetic text") << zip(
        {{"xl/worksheets/sheet1.xml", sheetXml(R"(<row><c t="s"><v>1</v></c><c t='s'><v>0</v></c></row>)")},
         {"xl/sharedStrings.xml",
          R"(<sst><si><t xml:space="preserve">id </t></si>)"
          R"(<si><r><rPr><b/></rPr><t>春</t></r><r><t>装</t></r><rPh sb="0" eb="1"><t>ハル</t></rPh></si></sst>)"}})
                                                                    << QStringList{u"春装|id"_qs};
    // A header row further down, under a banner or an empty row, or the header
    // of a second table, is no product; its labels name the columns below it.
    QTest::newRow("header row under a banner")
        << rawWorkbook(inlineRows({{"某店 12 月选品表"}, {"标题", "产品ID"}, {"t", "1"}})) << QStringList{"t|1"};
    QTest::newRow("header row under an empty row, in its own order")
        << rawWorkbook(R"(<row r="1"/>)" + inlineRows({{"序号", "产品ID", "标题"}, {"1", "42", "Shirt"}}))
        << QStringList{"Shirt|42"};
    // The second header swaps the two columns, so "2" below it is an offer ID where "1" above was
    // one in the other column.
    QTest::newRow("header rows of two tables")
        << rawWorkbook(inlineRows({{"标题", "产品ID"}, {"a", "1"}, {"产品ID", "标题"}, {"2", "b"}}))
        << QStringList{"a|1", "b|2"};
    QTest::newRow("numbers and dates give their stored text")
        << rawWorkbook(R"(<row><c r="A1"><v>44927</v></c><c r="B1" t="n"><v>123456789012</v></c></row>)")
        << QStringList{"44927|123456789012"};
}

void TestImportParser::workbookRows()
{
    QFETCH(QByteArray, bytes);
    QList<ProductRow> rows;
    // The error is checked before the rows. A parse that failed would leave the list empty and
    // could otherwise pass for the tables that expect no rows.
    QCOMPARE(errorOf([&] { rows = ImportParser::parseXlsx(bytes); }), QString());
    QTEST(titlesAndIds(rows), "rows");
}

void TestImportParser::sheetCells_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QList<QStringList>>("rows"); // dense rows

    QTest::newRow("gap between A1 and C1") << QByteArray(R"(<row><c r="A1"><v>a</v></c><c r="C1"><v>c</v></c></row>)")
                                           << QList<QStringList>{{"a", "", "c"}};
    // A cell without a reference goes one column after the cell before it: "a" into column 0, then
    // C1 into column 2, and "d" into column 3. The gap at B1 shows as an empty string.
    QTest::newRow("cells without references fill the next positions")
        << QByteArray(R"(<row><c><v>a</v></c><c r="C1"><v>c</v></c><c><v>d</v></c></row>)")
        << QList<QStringList>{{"a", "", "c", "d"}};
    QTest::newRow("same reference twice: the later wins")
        << QByteArray(R"(<row><c r="B1"><v>x</v></c><c r="A1"><v>a</v></c><c r="B1"><v>y</v></c></row>)")
        << QList<QStringList>{{"a", "y"}};
    // XFE is the first column past the last one, and the other two references do not begin with
    // capitals A to Z. Dropped cells take up no position, so the cell without a reference still
    // lands in column 0.
    QTest::newRow("columns past XFD and lower-case references dropped") << QByteArray(
        R"(<row><c r="XFE1"><v>x</v></c><c r="a1"><v>y</v></c><c r="ÀB1"><v>z</v></c><c><v>a</v></c></row>)")
                                                                        << QList<QStringList>{{"a"}};
    // Columns A to XFD make 16,384, so XFD has the index 16,383 when counted from 0. The second
    // cell would follow it at 16,384 and is dropped instead of widening the row.
    QStringList lastColumn(16384);
    lastColumn.last() = QStringLiteral("x");
    QTest::newRow("no cell after XFD, with or without a reference")
        << QByteArray(R"(<row><c r="XFD1"><v>x</v></c><c><v>y</v></c></row>)") << QList<QStringList>{lastColumn};
    // A <v> is preferred although the inline text stands before it. An inline rich text gives its
    // first run, unlike a shared one, where workbookRows expects the runs joined. The empty <c/>
    // still counts as a cell and lengthens the row.
    QTest::newRow("value before inline text, first run of an inline rich text") << QByteArray(
        R"(<row><c><is><t>x</t></is><v>v</v></c><c t="inlineStr"><is><r><t>one</t></r><r><t>two</t></r></is></c><c/></row>)")
                                                                                << QList<QStringList>{{"v", "one", ""}};
    // The opening <row r="1"/> is taken as a row that runs on to the next </row>, so it and row 2
    // give one row. The last <row/> finds no end and gives none.
    QTest::newRow("self-closing row swallowed by the next")
        << QByteArray(R"(<row r="1"/><row r="2"><c><v>b</v></c></row><row/>)") << QList<QStringList>{{"b"}};
    QTest::newRow("empty row kept, similar names ignored")
        << QByteArray(R"(<rows><row></row><row><col/><c><v>a</v></c></row>)") << QList<QStringList>{{}, {"a"}};
    // The element name ends at a byte that is no part of a letter. With é or 中 behind it the name
    // is another one, so "x" and "w" are not read, while the broken byte FF ends the name and "y"
    // is a normal cell.
    QTest::newRow("a letter after the name makes another element; a broken byte does not; a BOM stays")
        << QByteArray("<row><c\xc3\xa9 r=\"A1\"><v>x</v></c\xc3\xa9><c\xff><v>y</v></c>"
                      "<c><v>\xef\xbb\xbfz</v></c></row><row\xe4\xb8\xad><c><v>w</v></c></row>")
        << QList<QStringList>{{"y", QStringLiteral("\ufeffz")}};
    // The cell at C1 is found and makes the row three columns long. The text in the unclosed B1 is
    // not taken as a value, so all three cells are empty.
    QTest::newRow("unclosed cell does not hide a later self-closing one")
        << QByteArray(R"(<row><c r="B1"><v>x</v><c r="C1"/></row>)") << QList<QStringList>{{"", "", ""}};
}

void TestImportParser::sheetCells()
{
    QFETCH(QByteArray, xml);
    QFETCH(QList<QStringList>, rows);
    // The callback stands in for the shared-string table. None of the tables here uses a shared
    // string, so its empty answer does not show in the results.
    const QList<ImportParser::SheetRow> parsed =
        ImportParser::parseSheetXmlRows(xml, [](QStringView) { return QString(); });
    QList<QStringList> dense;
    for (const ImportParser::SheetRow &row : parsed) {
        QStringList cells;
        // Cells are asked for by column up to the row's length, and a column without a cell gives
        // an empty string. The gaps thus become visible and can be compared with the dense lists.
        for (int column = 0; column < row.length; ++column)
            cells << row.cell(column);
        dense << cells;
    }
    QCOMPARE(dense, rows);

    // A scan a piece at a time finds the same rows wherever the pieces end.
    for (const qsizetype piece : smallPieces) {
        QCOMPARE(ImportParser::parseSheetXmlRows(
                     xml, [](QStringView) { return QString(); }, piece),
                 parsed);
        // The same XML is also scanned as a string table. It holds no <si> entries; what counts is
        // that the scan agrees with itself whether the data comes in pieces or whole.
        QCOMPARE(ImportParser::parseSharedStrings(xml, piece), ImportParser::parseSharedStrings(xml, wholeText));
    }
}

void TestImportParser::sharedStringFailures_data()
{
    QTest::addColumn<QByteArray>("cell");
    QTest::addColumn<QString>("message");
    const QByteArray table = "<sst><si><t>a</t></si><si><t>b</t></si></sst>";
    // The table used by the test has two entries, 0 and 1, so 2 is the first index outside it. The
    // other bad indexes show that the text must be plain ASCII digits without spaces, and that a
    // number too big for an integer is refused, not wrapped around.
    QTest::newRow("index past the table") << QByteArray(R"(<c t="s"><v>2</v></c>)") << badSharedIndex;
    QTest::newRow("index with spaces") << QByteArray(R"(<c t="s"><v> 1</v></c>)") << badSharedIndex;
    QTest::newRow("index in hexadecimal") << QByteArray(R"(<c t="s"><v>0x1</v></c>)") << badSharedIndex;
    QTest::newRow("full-width index") << QByteArray("<c t=\"s\"><v>\xef\xbc\x91</v></c>") << badSharedIndex;
    QTest::newRow("huge index") << QByteArray(R"(<c t="s"><v>99999999999999999999999</v></c>)") << badSharedIndex;
    QTest::newRow("valid index") << QByteArray(R"(<c t="s"><v>1</v></c>)") << QString();
}

void TestImportParser::sharedStringFailures()
{
    QFETCH(QByteArray, cell);
    const QByteArray rows = "<row><c><v>t</v></c>" + cell + "</row>";
    QTEST(errorOf([&] {
              ImportParser::parseXlsx(
                  rawWorkbook(rows, {{"xl/sharedStrings.xml", "<sst><si><t>a</t></si><si><t>b</t></si></sst>"}}));
          }),
          "message");
    // Without the table the message is the one for the missing table, for the valid index as well
    // as for each of the bad ones. The absence is thus reported ahead of a fault in the index.
    QCOMPARE(errorOf([&] { ImportParser::parseXlsx(rawWorkbook(rows)); }), noSharedStrings);
}

void TestImportParser::entities_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("named") << "&lt;a&gt; &quot;b&quot; &apos;c&apos; &amp;"
                           << "<a> \"b\" 'c' &";
    QTest::newRow("escaped named") << "&amp;lt;"
                                   << "&lt;";
    QTest::newRow("escaped escape") << "&amp;amp;"
                                    << "&amp;";
    // "&#38;" is an ampersand, and together with the following "amp;" it forms an entity again.
    // Decoding goes over the text once, so the new one is left alone.
    QTest::newRow("numeric ampersand then amp;") << "&#38;amp;"
                                                 << "&amp;";
    QTest::newRow("escaped numeric") << "&amp;#20013;"
                                     << "&#20013;";
    QTest::newRow("decimal") << "&#20013;" << u"中"_qs;
    QTest::newRow("hexadecimal") << "&#x4E2D;&#X4e2d;" << u"中中"_qs;
    // A plus sign before the digits is accepted in both notations; decimal 65 and hexadecimal 41
    // are both A. References that cannot be decoded, as in the rows below, stay in the text
    // unchanged.
    QTest::newRow("plus sign") << "&#+65;&#x+41;"
                               << "AA";
    QTest::newRow("outside the basic plane") << "&#x1F600;" << u"\U0001F600"_qs;
    QTest::newRow("bad hexadecimal digit") << "&#x4G;"
                                           << "&#x4G;";
    QTest::newRow("empty body") << "&#;&#x;"
                                << "&#;&#x;";
    QTest::newRow("surrogate") << "&#xD800;"
                               << "&#xD800;";
    // 110000 in hexadecimal is the first value past the last code point. 4294967296 is 2 to the
    // power of 32 and would become 0 in 32 bits, so it must be refused before it is cut down.
    QTest::newRow("past Unicode") << "&#x110000;&#4294967296;"
                                  << "&#x110000;&#4294967296;";
    QTest::newRow("no closing semicolon") << "&#65"
                                          << "&#65";
    QTest::newRow("full-width digits") << u"&#６５;"_qs << u"&#６５;"_qs;
    QTest::newRow("unknown name") << "&nbsp;&"
                                  << "&nbsp;&";
}

void TestImportParser::entities()
{
    QFETCH(QString, text);
    QTEST(ImportParser::decodeXmlEntities(text), "decoded");
}

// Column letters are digits in base 26 with A as 1, and the index is one less. AA is 26 + 1 - 1 =
// 26; XFD is 24 * 676 + 6 * 26 + 4 - 1 = 16383. References that give no valid column yield -1.
void TestImportParser::columns_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("column");
    QTest::newRow("A1") << "A1" << 0;
    QTest::newRow("Z9") << "Z9" << 25;
    QTest::newRow("AA3") << "AA3" << 26;
    QTest::newRow("XFD1") << "XFD1" << 16383;
    QTest::newRow("XFE1") << "XFE1" << -1;
    // Fourteen letters give a number greater than 64 bits can hold. The result has to be -1 and
    // not a small column left over from an overflow.
    QTest::newRow("fourteen letters") << "ZZZZZZZZZZZZZZ1" << -1;
    QTest::newRow("lower case") << "a1" << -1;
    QTest::newRow("digit first") << "1A" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("non-Latin capital") << u"ÀA1"_qs << -1;
    QTest::newRow("Greek capital after A") << u"AΩ1"_qs << -1;
}

void TestImportParser::columns()
{
    QFETCH(QString, reference);
    QTEST(ImportParser::colLetterToIndex(reference), "column");
}

void TestImportParser::files()
{
    QTemporaryDir dir;
    ImportParser::ReadBudget budget;
    // Both the directory and the budget are captured by reference. Assigning a new ReadBudget
    // further down therefore changes the limit for the calls that follow.
    const auto parse = [&](const QString &name) { return ImportParser::parseFile(dir.filePath(name), budget); };
    // A failed QVERIFY leaves this lambda and not the test, and marks the test as failed. The file
    // is flushed and closed when the QFile goes out of scope, before it is parsed.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // The suffix picks the reader and is matched without regard to case. Two products can only
    // come out if the workbook reader was used.
    write(QStringLiteral("upper.XLSX"), inlineWorkbook(productTable(2, true)));
    QCOMPARE(parse(QStringLiteral("upper.XLSX")).size(), 2);

    // A ZIP container named .csv goes to the text reader.
    write(QStringLiteral("zip.csv"), inlineWorkbook(productTable(2, true)));
    QCOMPARE(errorOf([&] { QCOMPARE(parse(QStringLiteral("zip.csv")).size(), 0); }), QString());

    // Invalid UTF-8 becomes U+FFFD and the line still reads.
    write(QStringLiteral("latin.txt"), "caf\xe9,1,l,i,p,s,r,h,g\n");
    QCOMPARE(parse(QStringLiteral("latin.txt")).value(0).title, QStringLiteral("caf\ufffd"));
    // So does a sequence cut off at the end, with a byte order mark in front
    // as without one.
    write(QStringLiteral("cut.txt"), "\xEF\xBB\xBFt,1,l,i,p,s,r,h,g\xE4\xB8");
    QCOMPARE(parse(QStringLiteral("cut.txt")).value(0).region, QString::fromUtf8("g\xE4\xB8"));
    QVERIFY(parse(QStringLiteral("cut.txt")).value(0).region.endsWith(u'\ufffd'));

    // A file that cannot be opened gives no rows and raises no ImportError, which would escape
    // here and end the test.
    QCOMPARE(parse(QStringLiteral("missing.csv")).size(), 0);

    // The budget: a file alone over the limit, a file over what is left, a
    // file of exactly what is left. Refused files take nothing from it.
    write(QStringLiteral("a.txt"), QByteArray(100, ' '));
    write(QStringLiteral("b.txt"), QByteArray(101, ' '));
    // Of 200 bytes the first read takes 101 and leaves 99, so the second read of the same file is
    // refused and the count stays at 101. The files hold spaces, which make no product, so nothing
    // but the budget decides the outcome.
    budget = ImportParser::ReadBudget{200};
    QCOMPARE(errorOf([&] { parse(QStringLiteral("b.txt")); }), QString());
    QCOMPARE(budget.used, 101);
    QCOMPARE(errorOf([&] { parse(QStringLiteral("b.txt")); }), tooMuch);
    QCOMPARE(budget.used, 101);
    // With a limit of 100 the file of 101 bytes is too large by itself. The file of exactly 100
    // still fits, and after it even a short file is refused because nothing is left.
    budget = ImportParser::ReadBudget{100};
    QCOMPARE(errorOf([&] { parse(QStringLiteral("b.txt")); }), tooLarge);
    QCOMPARE(errorOf([&] { parse(QStringLiteral("a.txt")); }), QString());
    QCOMPARE(budget.used, 100);
    QCOMPARE(errorOf([&] { parse(QStringLiteral("latin.txt")); }), tooMuch);
}

// A product of the sheets in data/, its links made from its offer ID.
ProductRow sheetProduct(const QString &offerId, const QString &title, const QString &price, const QString &sales,
                        const QString &repurchaseRate, const QString &shop, const QString &region)
{
    return ImportParser::rowFrom({title, offerId, "https://detail.1688.com/offer/" + offerId + ".html",
                                  "https://cbu01.alicdn.com/img/" + offerId + ".jpg", price, sales, repurchaseRate,
                                  shop, region});
}

// Sheets LibreOffice wrote (data/README.md) after a seller added a note beside
// a row: it writes every line as wide as the widest, so the others end in empty
// fields. Each product reads whole and in place (the offer ID not in the
// title, the price not the sales), the note is no field, and neither the
// header line nor the banner or the note's own row is a product.
void TestImportParser::spreadsheetSheets_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Outcome>("outcome");
    const QList<ProductRow> noteTenth = {
        sheetProduct("652001001", u"陶瓷马克杯 大容量 咖啡杯"_qs, "12.80", "3521", "35%", u"景德镇瓷厂"_qs,
                     u"江西 景德镇"_qs),
        sheetProduct("652001002", u"北欧玻璃杯 耐热 带把"_qs, "9.90", "1200", "28%", u"义乌杯业"_qs, u"浙江 义乌"_qs),
        sheetProduct("652001003", u"磨砂水杯, 便携 大容量"_qs, "15.50", "760", "30%", u"义乌杯业"_qs, u"浙江 义乌"_qs),
        sheetProduct("652001004", u"不锈钢保温杯 \"加厚\"款"_qs, "25.00", "860", "41%", u"永康杯业"_qs, {}),
    };
    QTest::newRow("a note in the tenth column, .csv") << "note-tenth.csv" << Outcome{noteTenth, {}};
    QTest::newRow("the same in GB18030") << "note-tenth-gb18030.csv" << Outcome{noteTenth, {}};
    QTest::newRow("the same as Unicode text, tab-separated") << "note-tenth.txt" << Outcome{noteTenth, {}};
    // The stored and the compressed form hold the same workbook. The first must give the products,
    // the second the message that compression is not supported, with no rows.
    QTest::newRow("the same workbook, its members stored") << "note-tenth-stored.xlsx" << Outcome{noteTenth, {}};
    QTest::newRow("the workbook as LibreOffice compresses it") << "note-tenth.xlsx" << Outcome{{}, compressed};
    // Cells a seller typed over two lines (one a note holding commas): quoted,
    // the line break inside.
    const QList<ProductRow> twoLines = {
        sheetProduct("652003001", u"遮阳草帽 宽檐\n防晒款"_qs, "19.90", "1800", "32%", u"草编工坊"_qs, u"山东 临沂"_qs),
        sheetProduct("652003002", u"儿童凉帽"_qs, "8.50", "950", "27%", u"草编工坊"_qs, u"山东 临沂"_qs),
        sheetProduct("652003003", u"渔夫帽, 可折叠"_qs, "12.00", "600", "25%", u"草编工坊"_qs, {}),
    };
    // A note column whose label holds a comma (quoted), notes holding commas.
    const QList<ProductRow> labelComma = {
        sheetProduct("652004001", u"竹编收纳篮 大号"_qs, "29.90", "1300", "36%", u"竹语家居"_qs, u"福建 南平"_qs),
        sheetProduct("652004002", u"木质衣架, 10 只装"_qs, "15.80", "4200", "41%", u"木作坊"_qs, u"浙江 湖州"_qs),
        sheetProduct("652004003", u"藤编杂物筐"_qs, "22.00", "700", "30%", u"竹语家居"_qs, u"福建 南平"_qs),
    };
    // The nine columns alone: a shop holding a comma, a title with quotes.
    const QList<ProductRow> nineColumns = {
        sheetProduct("652005001", u"草编遮阳帽"_qs, "12.80", "2100", "31%", u"草编工坊, 临沂店"_qs, u"山东 临沂"_qs),
        sheetProduct("652005002", u"不锈钢饭盒 \"双层\"款"_qs, "25.00", "980", "38%", u"永康杯业"_qs, u"浙江 永康"_qs),
        sheetProduct("652005003", u"收纳盒, 三件套"_qs, "9.90", "3300", "29%", u"义乌杯业"_qs, u"浙江 义乌"_qs),
        sheetProduct("652005004", u"晾衣夹 20 只"_qs, "6.80", "5200", "44%", u"义乌杯业"_qs, {}),
    };
    // Three sheets in four forms give twelve table rows, each named after its file. The expected
    // products are the same for the four forms, so neither the encoding, the separator nor the
    // workbook format may change a field.
    for (const auto &[sheet, rows] : {std::pair{"two-lines", twoLines}, std::pair{"label-comma", labelComma},
                                      std::pair{"nine-columns", nineColumns}}) {
        for (const char *kind : {".csv", "-gb18030.csv", ".txt", "-stored.xlsx"}) {
            const QString file = QString::fromLatin1(sheet) + QString::fromLatin1(kind);
            QTest::newRow(qPrintable(file)) << file << Outcome{rows, {}};
        }
    }
    QTest::newRow("a banner, an empty column, a labelled note column and a note row")
        << "notes-labelled.csv"
        << Outcome{
               {sheetProduct("652002001", u"竹制砧板 加厚"_qs, "19.90", "2300", "33%", u"竹语家居"_qs, u"福建 南平"_qs),
                sheetProduct("652002002", u"硅胶锅铲, 耐高温"_qs, "6.50", "5100", "45%", u"竹语家居"_qs,
                             u"福建 南平"_qs)},
               {}};
}

void TestImportParser::spreadsheetSheets()
{
    QFETCH(QString, file);
    QFETCH(Outcome, outcome);
    const QString path = QFINDTESTDATA("data/" + file);
    QVERIFY(!path.isEmpty());
    for (const qsizetype piece : {qsizetype(7), ImportParser::defaultPieceSize}) {
        // A new budget for each pass, so that the bytes of the first read do not count against the
        // second.
        ImportParser::ReadBudget budget;
        QCOMPARE(outcomeOf([&] { return ImportParser::parseFile(path, budget, piece); }), outcome);
    }
}

// A sheet of other columns (here separated by semicolons, as some spreadsheet
// programs save a .csv) gives no row; the message the seller then reads keeps
// its opening and names the columns a product line needs, in their order.
void TestImportParser::rowlessSheetMessage()
{
    const QByteArray sheet = csv(productTable(2, true), "\r\n", u';');
    MemorySource source(sheet);
    QCOMPARE(ImportParser::parseText(source).size(), 0);

    const QString message = ImportParser::noRowsMessage();
    QVERIFY(message.startsWith(QStringLiteral("没有解析出可用的产品行，请确认是 1688 选品导出的 .xlsx/.txt/.csv")));
    // Each search starts behind the label found before, so a label that is present but stands out
    // of order fails as well as a missing one.
    qsizetype at = 0;
    for (const QString &label : headerLabels()) {
        const qsizetype found = message.indexOf(label, at);
        QVERIFY2(found >= 0, qPrintable(label + QStringLiteral(" is not named, or not in its place: ") + message));
        at = found + label.size();
    }
}

void TestImportParser::streamedReads_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("bytes");

    // The fields after a title. Put behind any title it makes a product line with the offer ID 1.
    const QByteArray line = ",1,l,i,p,s,r,h,g";
    QTest::newRow("text: CR LF lines") << "csv" << csv(productTable(30, false), "\r\n");
    // The mark at the very start tells the encoding. The later ones are characters of the second
    // and third title, and a reader in pieces must not strip them just because one of them opens a
    // piece or a line.
    QTest::newRow("text: byte order marks at the start and on later lines")
        << "csv"
        << QByteArray("\xEF\xBB\xBF标题" + line + "\r\n\xEF\xBB\xBF中文" + line + "\r\n\xEF\xBB\xBF\xEF\xBB\xBFx"
                      + line);
    // The lone carriage return does not end the first line, the second line starts with bytes that
    // are never valid UTF-8, and the last field breaks off inside a character. The opening mark
    // keeps the sheet from being tried as GB18030.
    QTest::newRow("text: invalid bytes, a lone CR, a sequence cut off at the end")
        << "txt"
        << QByteArray("\xEF\xBB\xBF"
                      "caf\xe9"
                      + line + "\rx,2,l,i,p,s,r,h,g\n\xff\xfe" + line + "\nt,3,l,i,p,s,r,h,\xe4\xb8");
    // The title takes 9,000 bytes in UTF-8, so with each of the small pieces the reader has to
    // carry an unfinished line over several reads.
    QTest::newRow("text: a line longer than many pieces, no final line feed")
        << "txt" << QByteArray(QString(3000, u'长').toUtf8() + line + "\n短,2,l,i,p,s,r,h,g");
    // A sheet found not to be UTF-8 part way is read again from the top.
    QTest::newRow("text: GB18030 with a header line") << "csv" << gb18030(csv(productTable(30, true), "\r\n"));
    QTest::newRow("text: UTF-16LE, a character outside the basic plane, no final line feed")
        << "txt" << utf16(csv(productTable(30, true), "\r\n") + "𠀀" + line, QStringEncoder::Utf16LE);
    QTest::newRow("text: UTF-16BE, an odd byte at the end")
        << "txt" << QByteArray(utf16(csv(productTable(3, true), "\n"), QStringEncoder::Utf16BE) + "x");
    // ASCII reads the same in both encodings, so the first two lines give no hint. In the next row
    // the first line is valid UTF-8 with Chinese text, and products read from it must not remain
    // once a later line shows the sheet to be GB18030.
    QTest::newRow("text: ASCII lines, then GB18030")
        << "csv" << QByteArray("a" + line + "\nb,2,l,i,p,s,r,h,g\n" + gb18030("草帽,3,l,i,p,s,r,h,g\n"));
    QTest::newRow("text: UTF-8 lines, then GB18030")
        << "csv" << QByteArray("草帽" + line + "\n" + gb18030("凉帽,3,l,i,p,s,r,h,g\n"));
    // The byte FF starts no character in either encoding, so the whole sheet falls back to UTF-8
    // with replacement characters even though its second line is sound GB18030.
    QTest::newRow("text: UTF-8 lines, then bytes neither UTF-8 nor GB18030")
        << "csv" << QByteArray("草帽" + line + "\n" + gb18030("凉帽,3,l,i,p,s,r,h,g\n") + "\xff" + line);

    // A spreadsheet program's sheet: a record goes on past a line feed inside
    // its quoted cell, wherever a piece ends.
    const QByteArray header = headerLabels().join(u',').toUtf8();
    // Ten cells to a line, the width of the header with its note column. The lines between the two
    // broken cells are thus as wide as the header, and the sheet counts as a spreadsheet's
    // throughout.
    QList<QStringList> noted = productTable(20, false);
    for (QStringList &row : noted)
        row << QStringLiteral("备注");
    const QByteArray twoLines = header + ",备注\r\n\"草帽\r\n加厚\",1,l,i,p,s,r,h,g,\r\n" + csv(noted, "\r\n")
        + "u,2,l,i,p,s,r,h,g,\"尺码\n\nS,M,L,XL,XXL,2XL,3XL,4XL,5XL\"\r\n";
    QTest::newRow("text: a spreadsheet's cells over two lines") << "csv" << twoLines;
    QTest::newRow("text: the same in GB18030") << "csv" << gb18030(twoLines);
    // A sheet found not to be a spreadsheet program's at its last line is read
    // again from the top as the export's own text.
    QTest::newRow("text: one width to the last line, which has another")
        << "csv" << QByteArray(csv(productTable(30, true), "\r\n") + "儿童草帽,防晒,1001,l,i,9.9,100,35%,某店,\r\n");
    QTest::newRow("workbook: inline strings") << "xlsx" << inlineWorkbook(productTable(20, true));
    QTest::newRow("workbook: shared strings") << "xlsx" << sharedWorkbook(productTable(20, true));
    // Row 0 of the table is the header, so this is the title of the second product. It takes
    // 12,000 bytes in UTF-8, more than each of the small pieces.
    QList<QStringList> longCell = productTable(3, true);
    longCell[2][0] = QString(4000, u'长');
    QTest::newRow("workbook: a cell longer than many pieces") << "xlsx" << sharedWorkbook(longCell);
    // The cells refer to entries 2 and 0, with the empty <si/> between them. A scan that lost the
    // empty entry at the end of a piece would shift the indexes.
    QTest::newRow("workbook: rich shared strings")
        << "xlsx"
        << zip({{"xl/worksheets/sheet1.xml", sheetXml(R"(<row><c t="s"><v>2</v></c><c t='s'><v>0</v></c></row>)")},
                {"xl/sharedStrings.xml",
                 R"(<sst><si><t xml:space="preserve">id </t></si><si/>)"
                 R"(<si><r><rPr><b/></rPr><t>春</t></r><r><t>装</t></r><rPh sb="0" eb="1"><t>ハル</t></rPh></si></sst>)"}});
    QTest::newRow("workbook: unclosed rows and cells, names that go on")
        << "xlsx"
        << rawWorkbook(inlineRows(productTable(2, false))
                       + "<row\xe4\xb8\xad><c><v>w</v></c></row><row><c><v>x</v><c r=\"B1\"/></row>"
                       + inlineRows(productTable(2, false))
                       + "<rowa><c><v>y</v></c></rowa><row><c><v>t</v></c><c><v>9</v></c>");
    // Failing inputs belong here as well: a read in pieces has to end in the same message, and not
    // in rows collected before the bad cell.
    QTest::newRow("workbook: a shared index past the table")
        << "xlsx"
        << rawWorkbook(R"(<row><c><v>t</v></c><c t="s"><v>3</v></c></row>)",
                       {{"xl/sharedStrings.xml", "<sst><si><t>a</t></si></sst>"}});
    QTest::newRow("workbook: deflated") << "xlsx" << inlineWorkbook(productTable(2, true), true);
    // Longer than the 65,557 bytes at the end in which an end record can start, so the search has
    // to give up with data still in front of it.
    QTest::newRow("workbook: no end record") << "xlsx" << QByteArray(70000, 'x');
    QTest::newRow("workbook: the longest comment")
        << "xlsx"
        << zip({{"xl/worksheets/sheet1.xml", sheetXml(inlineRows(productTable(2, false)))}}, QByteArray(65535, 'c'));
    // A directory longer than the block the ZIP reader reads at a time.
    QList<Member> many;
    // With 46 bytes and a name for each member the directory comes to about 104,000 bytes. The
    // worksheet is the last member, so the reader has to get through the whole directory to find
    // it.
    for (int i = 0; i < 1500; ++i)
        many << Member{"xl/media/picture" + QByteArray::number(i) + ".png", "x"};
    many << Member{"xl/worksheets/sheet1.xml", sheetXml(inlineRows(productTable(2, false)))};
    QTest::newRow("workbook: a directory of 1,501 members") << "xlsx" << zip(many);
}

void TestImportParser::streamedReads()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, bytes);
    const bool workbook = suffix == u"xlsx";
    // The reference outcome comes from the bytes in memory: a workbook is scanned as one piece, a
    // text is decoded completely before it is split into lines. The reads below must give equal
    // rows or the same message.
    const Outcome whole = outcomeOf([&] {
        return workbook ? ImportParser::parseXlsx(bytes, wholeText)
                        : ImportParser::parseText(ImportParser::decodeText(bytes));
    });
    // Guards the comparison itself. If the reference had neither rows nor an error, the loop below
    // could pass without showing anything.
    QVERIFY(!whole.rows.isEmpty() || !whole.error.isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.") + suffix);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    // Closing writes out what is still buffered, so parseFile finds the full content on the disk.
    file.close();

    for (const qsizetype piece : smallPieces + QList<qsizetype>{ImportParser::defaultPieceSize}) {
        MemorySource memory(bytes);
        QCOMPARE(outcomeOf([&] {
                     return workbook ? ImportParser::parseXlsx(memory, piece) : ImportParser::parseText(memory, piece);
                 }),
                 whole);
        ImportParser::ReadBudget budget;
        QCOMPARE(outcomeOf([&] { return ImportParser::parseFile(path, budget, piece); }), whole);
        // The file counts once with its full size, also when a text is read a second time from the
        // top because of its encoding or width, and also when the read ends in an error about the
        // content.
        QCOMPARE(budget.used, bytes.size());
    }
}

void TestImportParser::fileGrowsWhileRead()
{
    // A file of the process table states its size as 0 and reads as more:
    // what it gives past the budget's rest is not taken.
    const QString path = QStringLiteral("/proc/self/status");
    QFile status(path);
    // These checks establish what the test relies on: the file opens, states a size of 0, is not a
    // sequential device, and yet delivers more than 200 bytes. On a system without /proc the first
    // of them fails.
    QVERIFY(status.open(QIODevice::ReadOnly));
    QCOMPARE(status.size(), 0);
    QVERIFY(!status.isSequential());
    QVERIFY(status.readAll().size() > 200);

    for (const qsizetype piece : {qsizetype(7), ImportParser::defaultPieceSize}) {
        // The stated size of 0 passes a check made before reading, so the refusal has to come from
        // the bytes actually read. They go past 100 in a fresh budget, and the count returns to 0.
        ImportParser::ReadBudget budget{100};
        QCOMPARE(errorOf([&] { ImportParser::parseFile(path, budget, piece); }), tooLarge);
        QCOMPARE(budget.used, 0);
        // Now 50 of the 100 bytes are left. The file is longer than the whole limit, yet the
        // expected message is the one for the total, since an earlier read had already used part
        // of it; the 50 stay as they were.
        budget.used = 50;
        QCOMPARE(errorOf([&] { ImportParser::parseFile(path, budget, piece); }), tooMuch);
        QCOMPARE(budget.used, 50);

        // Within the budget, the bytes read count, not the size stated.
        budget = ImportParser::ReadBudget{};
        QCOMPARE(errorOf([&] { ImportParser::parseFile(path, budget, piece); }), QString());
        QVERIFY(budget.used > 200);
    }
}

// The class with Q_OBJECT is defined in a .cpp, so the code moc generates for it has to be
// included here at the end, after the class is complete. Without the include the slots would have
// no meta-object and the program would not link.
MAVELO_TEST_MAIN(TestImportParser)
#include "tst_importparser.moc"
