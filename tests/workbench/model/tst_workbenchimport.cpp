/*
 * Tests the import of product sheets into a WorkbenchModel, from the file dialog's answer to the
 * merged list, the toast and the draft on disk. The sheets are written once into a temporary
 * folder, and a data table then names which of them each run picks and what must come of it. Each
 * run starts from the same two products, so the expected results show updates in place as well as
 * additions at the end. A separate test checks what the model asks of the dialog.
 */
#include "PageSession.h"
#include "SheetFixtures.h"
#include "TestSupport.h"
#include "DraftFixture.h"
#include "AnsweringDialogs.h"
#include "core/FileDialogs.h"
#include "import/ImportParser.h"
#include "workbench/model/WorkbenchModel.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace SheetFixtures;

namespace {

// The link is built from the id, so two rows with different ids differ in their link as well as
// their title.
ProductRow row(const QString &offerId, const QString &title)
{
    return ProductRow{offerId, title, QStringLiteral("https://detail.example/%1.html").arg(offerId)};
}

// Flattens rows to strings such as "1:A" and keeps the list's order, so comparing the result
// checks merge order too.
QStringList idsAndTitles(const QList<ProductRow> &rows)
{
    QStringList out;
    for (const ProductRow &r : rows)
        out << r.offerId + u':' + r.title;
    return out;
}

using DraftFixture::draftPath;

// Ends with its own full stop, as the expected toast puts it last, after the counts and a "；".
const QString compressed = QStringLiteral(
    "这个 Excel 文件使用了压缩格式，暂不支持直接解析；请改用同批导出的 .txt/.csv 文件，或用「另存为 CSV」后再导入。");

}

class TestWorkbenchImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void importRun_data();
    void importRun();
    void openRequest();

private:
    // Lives as long as the test object, so the sheets written in initTestCase() are there for
    // every data row.
    QTemporaryDir dir;
    QString file(const QString &name) const { return dir.filePath(name); }
    // Sizes the oversized sheets as well as the model's limit, so both move together when it
    // changes.
    static constexpr int importLimit = 4096;
};

void TestWorkbenchImport::initTestCase()
{
    QVERIFY(dir.isValid());
    // The QFile closes when the lambda returns, so the bytes are on disk before a test reads them.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile out(file(name));
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), bytes.size());
    };
    // Title comes first, then the id. Id 3 appears twice: C is added, then C2 updates it. With A2
    // updating product 1, that makes one new and two updated; the row with a blank id counts as
    // neither.
    write(QStringLiteral("mixed.csv"),
          "C,3,l,i,p,s,r,h,g\r\n"
          "A2,1,l,i,p,s,r,h,g\r\n"
          "no id, ,l,i,p,s,r,h,g\r\n"
          "C2,3,l,i,p,s,r,h,g\r\n");
    write(QStringLiteral("two.csv"), "D,4,l,i,p,s,r,h,g\nE,5,l,i,p,s,r,h,g\n");
    // As a spreadsheet program on a Chinese system saves a sheet: GB18030,
    // with the header line first.
    QStringEncoder gb18030("GB18030");
    write(QStringLiteral("excel.csv"),
          gb18030.encode(QStringLiteral("标题,产品ID,产品链接,图片链接,价格,累计销量,复购率,店铺名称,地址\r\n"
                                        "草帽,1,l,i,p,s,r,h,g\r\n凉帽,7,l,i,p,s,r,h,g\r\n")));
    // What a spreadsheet program saves as "Unicode text": UTF-16LE behind its
    // byte order mark, tabs between the fields.
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // The commas inside the title and the price must survive, because here only the tab separates
    // fields.
    write(QStringLiteral("unicode.txt"),
          utf16.encode(QString::fromUtf8(csv({headerLabels(),
                                              {"草帽, 加厚款", "9", "l", "i", "1,280", "s", "r", "h", "g"},
                                              {"B2", "2", "l", "i", "p", "s", "r", "h", "g"}},
                                             "\r\n", u'\t'))));
    write(QStringLiteral("shared.XLSX"), sharedWorkbook({headerLabels(), {"F", "6"}, {"B2", "2"}}));
    write(QStringLiteral("deflated.xlsx"), inlineWorkbook(productTable(2, true), true));
    write(QStringLiteral("short.xlsx"), "PK");
    // Three good rows, then a cell that names a shared string the table lacks.
    write(QStringLiteral("partly.xlsx"),
          zip({{"xl/worksheets/sheet1.xml",
                sheetXml(inlineRows({headerLabels(), {"D9", "4"}, {"A9", "1"}, {"Z", "26"}})
                         + R"(<row><c t="s"><v>0</v></c><c t="s"><v>7</v></c></row>)")},
               {"xl/sharedStrings.xml", "<sst><si><t>Y</t></si></sst>"}}));
    write(QStringLiteral("empty.txt"), "only,a,few,fields\n");
    // Against the test's limit of importLimit bytes per import.
    write(QStringLiteral("big.csv"), QByteArray(importLimit + 1, ' '));
    // 18 bytes of row plus 1365 spaces make 1383 bytes. Two copies and two.csv come to 2802,
    // within 4096; a third copy would make 4185.
    write(QStringLiteral("third.csv"), "H,8,l,i,p,s,r,h,g\n" + QByteArray(importLimit / 3, ' '));
}

// Qt Test runs this before each data row too. importRun() expects no draft file after an unsaved
// import, so a draft left by an earlier row would break it.
void TestWorkbenchImport::init()
{
    TestSupport::wipeClientState();
}

void TestWorkbenchImport::importRun_data()
{
    QTest::addColumn<QStringList>("files"); // empty: the dialog is cancelled
    QTest::addColumn<QStringList>("merged"); // "offerId:title" after the run
    QTest::addColumn<QString>("toast");
    // Stands for more than the draft file: the product list is open and the model changed exactly
    // once. When false, none of these may happen.
    QTest::addColumn<bool>("saved");

    const QStringList before = {"1:A", "2:B"};
    const QString generic = QStringLiteral("没有解析出可用的产品行，请确认是 1688 选品导出的 .xlsx/.txt/.csv"
                                           "（应有这 9 列，依次为：标题、产品ID、产品链接、图片链接、价格、"
                                           "累计销量、复购率、店铺名称、地址）");

    QTest::newRow("update, add, skip rows without an id")
        << QStringList{"mixed.csv"} << QStringList{"1:A2", "2:B", "3:C2"}
        << QStringLiteral("已导入 1 个新产品，更新 2 个") << true;
    QTest::newRow("a spreadsheet's GB18030 sheet with its header line")
        << QStringList{"excel.csv"} << QStringList{"1:草帽", "2:B", "7:凉帽"}
        << QStringLiteral("已导入 1 个新产品，更新 1 个") << true;
    QTest::newRow("a spreadsheet's Unicode text: UTF-16, tab-separated")
        << QStringList{"unicode.txt"} << QStringList{"1:A", "2:B2", "9:草帽, 加厚款"}
        << QStringLiteral("已导入 1 个新产品，更新 1 个") << true;
    QTest::newRow("several files in order, shared-string workbook in capitals")
        << QStringList{"two.csv", "shared.XLSX"} << QStringList{"1:A", "2:B2", "4:D", "5:E", "6:F"}
        << QStringLiteral("已导入 3 个新产品，更新 1 个") << true;
    QTest::newRow("deflated workbook and a text file")
        << QStringList{"deflated.xlsx", "two.csv"} << QStringList{"1:A", "2:B", "4:D", "5:E"}
        << QStringLiteral("已导入 2 个新产品；") + compressed << true;
    // two.csv adds 4 and 5, and mixed.csv adds 3 and updates 1 and 3, hence three new and two
    // updated. D9, A9 and Z parse before the bad index 7 but must not show up, and the failure
    // must not stop the file after it.
    QTest::newRow("a workbook that fails after some rows gives none of them")
        << QStringList{"two.csv", "partly.xlsx", "mixed.csv"} << QStringList{"1:A2", "2:B", "4:D", "5:E", "3:C2"}
        << QStringLiteral("已导入 3 个新产品，更新 2 个；共享字符串索引无效（xl/sharedStrings.xml）") << true;
    QTest::newRow("two broken workbooks: the first message alone")
        << QStringList{"short.xlsx", "deflated.xlsx"} << before << QStringLiteral("不是有效的 zip/xlsx 文件") << false;
    // missing.csv is never written, so opening it fails; empty.txt has four fields where nine are
    // expected. Neither gives a message of its own, only the general one.
    QTest::newRow("unreadable and rowless files")
        << QStringList{"missing.csv", "empty.txt"} << before << generic << false;
    QTest::newRow("a file over the limit is refused, the others read")
        << QStringList{"big.csv", "two.csv"} << QStringList{"1:A", "2:B", "4:D", "5:E"}
        << QStringLiteral("已导入 2 个新产品；文件超过 100 MB，暂不支持导入；请拆分后再导入。") << true;
    // Each file fits, all four together do not: the limit holds for the import.
    QTest::newRow("files past the limit together: the rest is refused")
        << QStringList{"third.csv", "third.csv", "two.csv", "third.csv"}
        << QStringList{"1:A", "2:B", "8:H", "4:D", "5:E"}
        << QStringLiteral("已导入 3 个新产品，更新 1 个；所选文件合计超过 100 MB，超出的文件未导入；请分批导入。")
        << true;
    // The toast set before the import must still be there, since cancelling reports nothing.
    QTest::newRow("cancelled") << QStringList{} << before << QStringLiteral("earlier") << false;
}

void TestWorkbenchImport::importRun()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, merged);
    QFETCH(bool, saved);

    WorkbenchModel model(Fixture::session());
    model.productList()->reset({row("1", "A"), row("2", "B")});
    model.setToast(QStringLiteral("earlier"));
    // No value means a cancelled dialog, which is not the same as an empty list of files.
    std::optional<QStringList> picked;
    if (!files.isEmpty()) {
        picked = QStringList();
        for (const QString &name : files)
            picked->append(file(name));
    }
    AnsweringDialogs dialogs;
    dialogs.openAnswers << picked;
    model.setImportByteLimit(importLimit);

    // A view of the list sees one change: new rows at its end, or the list anew
    // when a row it shows was updated.
    QAbstractItemModelTester tester(model.productList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The spies are attached after the two starting rows are set, so that reset is not counted.
    QSignalSpy reset(model.productList(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model.productList(), &QAbstractItemModel::rowsInserted);
    model.importProducts();

    QCOMPARE(idsAndTitles(model.productList()->rows()), merged);
    QTEST(model.toast(), "toast");
    QCOMPARE(model.productListOpen(), saved);
    // However many files are picked, the merge must reach views as one signal, not one per file or
    // row.
    QCOMPARE(reset.size() + inserted.size(), saved ? 1 : 0);
    // Argument 1 of rowsInserted is the first new row; 2 places it right after the two starting
    // products.
    if (!inserted.isEmpty())
        QCOMPARE(inserted.first().at(1).toInt(), 2);
    // Ties the kind of signal to the toast: a reset if it reports updates, otherwise an insertion
    // or no change.
    QCOMPARE(reset.size() == 1, model.toast().contains(QStringLiteral("更新")));
    // Must come before the file checks, which could otherwise run while a save is still pending.
    model.waitForDraftSaves();
    QCOMPARE(QFile::exists(draftPath()), saved);
    if (saved) {
        QList<ProductRow> stored;
        // An entry that does not parse becomes a default row rather than being dropped, so the
        // comparison below fails on it.
        for (const QJsonValue &value : DraftFixture::savedDraft().value(u"productList").toArray())
            stored << ProductRow::fromJson(value.toObject()).value_or(ProductRow());
        QCOMPARE(stored, model.productList()->rows());
    }
}

// The sheet import asks one dialog, and nothing else: titled and labelled
// "导入选品表", for sheets, several at once.
void TestWorkbenchImport::openRequest()
{
    // No answer is queued here, as only the recorded request matters.
    WorkbenchModel model(Fixture::session());
    AnsweringDialogs dialogs;
    model.importProducts();
    QCOMPARE(dialogs.asked(), 1);
    QCOMPARE(dialogs.openRequests.size(), 1);
    const FileDialogs::OpenRequest &asked = dialogs.openRequests.first();
    QCOMPARE(asked.title, QStringLiteral("导入选品表"));
    QCOMPARE(asked.acceptLabel, QStringLiteral("导入选品表"));
    QCOMPARE(asked.nameFilter, QStringLiteral("选品表 (*.xlsx *.txt *.csv)"));
    QVERIFY(asked.multiple);
}

MAVELO_TEST_MAIN(TestWorkbenchImport)
#include "tst_workbenchimport.moc"
