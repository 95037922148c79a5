/*
 * Exercises the list model behind a product list: what its roles show, how a row is found by place
 * or by offer id, and which signals a change of the whole list raises. Rows come from numbered(),
 * which derives the fields from one integer, so the expected value at a place can be worked out
 * without a stored table. ListSignals writes the model's signals down as text in order of arrival,
 * and the large-list test compares that record after each reset or append. The steps of that test
 * depend on their order, since they start from the rows the step before left.
 */
#include "TestSupport.h"

#include "workbench/productlist/ProductListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

// The same i gives an equal row, so tests can compare whole rows. For i = 7 the price is "7.9",
// the sales "700" and the rate "7%"; only the region is the same for all.
ProductRow numbered(int i)
{
    const QString n = QString::number(i);
    return ProductRow{n,
                      QStringLiteral("商品 ") + n,
                      QStringLiteral("https://detail.example/") + n,
                      QStringLiteral("https://img.example/") + n,
                      n + QStringLiteral(".9"),
                      n + QStringLiteral("00"),
                      n + u'%',
                      QStringLiteral("店 ") + n,
                      QStringLiteral("杭州")};
}

// `from` shifts numbers against places: numberedRows(5, 3) holds rows 5, 6 and 7 at places 0, 1
// and 2.
QList<ProductRow> numberedRows(int from, int count)
{
    QList<ProductRow> rows;
    rows.reserve(count);
    for (int i = from; i < from + count; ++i)
        rows << numbered(i);
    return rows;
}

// Every signal a view of the list reacts to, in order, as "name first-last".
class ListSignals
{
public:
    // The lambdas capture this and are connected without a context object, so nothing disconnects
    // them when the recorder goes. The list must raise none of these signals after that.
    explicit ListSignals(ProductListModel &list)
    {
        QObject::connect(&list, &QAbstractItemModel::modelReset, [this] { seen << QStringLiteral("reset"); });
        // Insertion alone keeps its range, because an append has to name exactly the new rows.
        // `last` is inclusive: 100000 rows added to 100000 read "inserted 100000-199999".
        QObject::connect(&list, &QAbstractItemModel::rowsInserted, [this](const QModelIndex &, int first, int last) {
            seen << QStringLiteral("inserted %1-%2").arg(first).arg(last);
        });
        QObject::connect(&list, &QAbstractItemModel::rowsRemoved, [this] { seen << QStringLiteral("removed"); });
        QObject::connect(&list, &QAbstractItemModel::dataChanged, [this] { seen << QStringLiteral("changed"); });
        QObject::connect(&list, &ProductListModel::countChanged, [this] { seen << QStringLiteral("count"); });
    }
    // Hands the record over and leaves it empty, so the next comparison sees only what came since
    // this one.
    QStringList take() { return std::exchange(seen, {}); }

private:
    QStringList seen;
};

}

class TestProductListModel : public QObject
{
    Q_OBJECT

private slots:
    void rolesShowTheRowsFields_data()
    {
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<QString>("expected");
        QTest::newRow("offerId") << QByteArray("offerId") << QStringLiteral("7");
        QTest::newRow("title") << QByteArray("title") << QStringLiteral("商品 7");
        QTest::newRow("link") << QByteArray("link") << QStringLiteral("https://detail.example/7");
        QTest::newRow("image") << QByteArray("image") << QStringLiteral("https://img.example/7");
        QTest::newRow("price") << QByteArray("price") << QStringLiteral("7.9");
        QTest::newRow("sales") << QByteArray("sales") << QStringLiteral("700");
        QTest::newRow("repurchaseRate") << QByteArray("repurchaseRate") << QStringLiteral("7%");
        QTest::newRow("shop") << QByteArray("shop") << QStringLiteral("店 7");
        QTest::newRow("region") << QByteArray("region") << QStringLiteral("杭州");
    }

    void rolesShowTheRowsFields()
    {
        QFETCH(QByteArray, role);
        QFETCH(QString, expected);
        ProductListModel list;
        list.reset(numberedRows(0, 10));
        // Looks the role up backwards, from name to id. An unknown name gives -1, which is below
        // Qt::UserRole and fails the next check with the role's name.
        const int roleId = list.roleNames().key(role, -1);
        QVERIFY2(roleId >= Qt::UserRole, role.constData());
        QCOMPARE(list.data(list.index(7), roleId), QVariant(expected));
        // Outside the list there is nothing, not another row's field.
        QVERIFY(!list.data(list.index(10), roleId).isValid());
        QVERIFY(!list.data(list.index(-1), roleId).isValid());
    }

    void rowsByPlaceAndByOffer()
    {
        ProductListModel list;
        QList<ProductRow> rows = numberedRows(0, 3);
        // Repeats offer id "1" at place 3 under another title; the title then tells which of the
        // two rows a lookup returned.
        ProductRow again = numbered(1);
        again.title = QStringLiteral("后一行");
        rows << again;
        list.reset(rows);

        QCOMPARE(list.at(1), numbered(1));
        QCOMPARE(list.at(3).title, QStringLiteral("后一行"));
        // Four rows fill places 0 to 3, so 4 and -1 lie just outside either end. Both give a
        // default row, which callers can compare against.
        QCOMPARE(list.at(4), ProductRow());
        QCOMPARE(list.at(-1), ProductRow());
        // The first row of an offer id that a hand-edited draft holds twice.
        QVERIFY(list.find(QStringLiteral("1")));
        QCOMPARE(list.find(QStringLiteral("1"))->title, QStringLiteral("商品 1"));
        QVERIFY(!list.find(QStringLiteral("9")));
        QVERIFY(!list.find(QString()));
    }

    // A seller's list of a hundred thousand rows comes and grows in one
    // announcement each, never one per row.
    void aWholeListInOneChange()
    {
        ProductListModel list;
        // Checks the model's own consistency at every change below and reports a breach as a test
        // failure; it has to be attached before the first reset.
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ListSignals seen(list);

        list.reset(numberedRows(0, 100000));
        QCOMPARE(seen.take(), (QStringList{"reset", "count"}));
        QCOMPARE(list.count(), 100000);
        QCOMPARE(list.rowCount(), 100000);

        list.append(numberedRows(100000, 100000));
        QCOMPARE(seen.take(), (QStringList{"inserted 100000-199999", "count"}));
        QCOMPARE(list.count(), 200000);
        // Both sides of the seam: the last row appended, and the last row of the first half still
        // at its place.
        QCOMPARE(list.at(199999), numbered(199999));
        QCOMPARE(list.at(99999), numbered(99999));

        // An empty append has no first and last row to announce, so neither the insertion nor the
        // count may be signalled.
        list.append({});
        QCOMPARE(seen.take(), QStringList());

        // The same number of rows anew: the view reads them again, the count stands.
        list.reset(numberedRows(5, 200000));
        QCOMPARE(seen.take(), (QStringList{"reset"}));
        // The count could not show that the rows were replaced; row 5 at place 0 does.
        QCOMPARE(list.at(0), numbered(5));

        list.reset({});
        QCOMPARE(seen.take(), (QStringList{"reset", "count"}));
        QVERIFY(list.isEmpty());
    }
};

MAVELO_TEST_MAIN(TestProductListModel)
#include "tst_productlistmodel.moc"
