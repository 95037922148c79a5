// The draft file as the store writes and reads it: a draft written by an
// earlier client (data/written-draft.json) reads back and writes back byte for
// byte, so the form of the file stays what sellers' drafts hold.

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
};

MAVELO_TEST_MAIN(TestDraftFile)
#include "tst_draftfile.moc"
