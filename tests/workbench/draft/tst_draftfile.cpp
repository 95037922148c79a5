// The draft file as the store writes and reads it: a draft written by an
// earlier client (data/written-draft.json) reads back and writes back byte for
// byte, so the form of the file stays what sellers' drafts hold; the tests'
// drafts (DraftFixture) read as the fields they were made from.

#include "DraftFixture.h"
#include "TestSupport.h"

#include "workbench/draft/DraftStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestDraftFile : public QObject
{
    Q_OBJECT

private slots:

    void writtenDraftReadsAndWritesBackTheSame()
    {
        QFile file(QFINDTESTDATA("data/written-draft.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();

        const DraftStore::ReadResult read = DraftStore::readNow(file.fileName());
        QVERIFY(read.exists);
        QVERIFY(read.draft);
        QCOMPARE(read.draft->productList.size(), 2);
        QCOMPARE(read.draft->currentOfferId, QStringLiteral("o2"));
        QCOMPARE(read.draft->snapshots.keys(), (QStringList{"__current__", "o1", "o2", "商品-1"}));

        QTemporaryDir dir;
        const QString again = dir.filePath(QStringLiteral("workbench-draft.json"));
        QVERIFY(DraftStore::writeNow(again, *read.draft));
        QFile rewritten(again);
        QVERIFY(rewritten.open(QIODevice::ReadOnly));
        QCOMPARE(rewritten.readAll(), written);
    }

    void fixtureDraftReadsAsItsFields()
    {
        WorkbenchSnapshot fields;
        fields.productName = QStringLiteral("名");
        fields.title = QStringLiteral("t");
        fields.subtitle = QStringLiteral("s");
        fields.pointsText = QStringLiteral("a\nb");
        fields.proof = QStringLiteral("p");
        fields.category = QStringLiteral("toys");
        fields.linkGroup = QStringLiteral("g");
        fields.uploaded = ImageSource::listOf({QStringLiteral("data:1"), QStringLiteral("https://2")});
        fields.refIndex = 1;
        fields.generated = {{0, GenImage(QStringLiteral("data:g0"))}, {4, GenImage(QStringLiteral("data:g4"))}};
        fields.newShots = {0, 4};
        fields.activeShot = 4;
        fields.compareMode = QStringLiteral("after");
        fields.canvasMode = QStringLiteral("compare");
        fields.sliderPct = 30.5;
        fields.productVideoUrl = QStringLiteral("https://v");
        const ProductRow row{QStringLiteral("o1"), QStringLiteral("一"), QStringLiteral("l"), QStringLiteral("i"),
                             QStringLiteral("9.9"), QStringLiteral("12"), QStringLiteral("3%"), QStringLiteral("h"),
                             QStringLiteral("浙江")};
        const QJsonObject draft = DraftFixture::draft({DraftFixture::row(row)}, QStringLiteral("o1"),
                                                      {{"o1", DraftFixture::snapshot(fields)}});

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("workbench-draft.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(draft).toJson(QJsonDocument::Compact));
        file.close();
        const DraftStore::ReadResult read = DraftStore::readNow(path);
        QVERIFY(read.draft);
        QCOMPARE(read.draft->productList, QList<ProductRow>{row});
        QCOMPARE(read.draft->currentOfferId, QStringLiteral("o1"));
        QCOMPARE(read.draft->snapshots.keys(), QStringList{"o1"});
        QCOMPARE(DraftFixture::snapshot(read.draft->snapshots.value(QStringLiteral("o1"))), DraftFixture::snapshot(fields));
    }
};

MAVELO_TEST_MAIN(TestDraftFile)
#include "tst_draftfile.moc"
