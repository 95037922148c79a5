#include "HeldWorkers.h"
#include "PageBench.h"
#include "RunReplies.h"
#include "TestPictures.h"

using namespace Fixture;

// A photo upload as the page holds it: the photos land in the product they
// were chosen for, though the seller opened another meanwhile.
class TestPageMainImageRequests : public PageTest
{
    Q_OBJECT

private slots:
    // The files are read on a worker; a product opened meanwhile does not get
    // them: they join the state kept for the product they were chosen for.
    void uploadLandsInTheProductItWasChosenFor()
    {
        QTemporaryDir dir;
        QFile photo(dir.filePath("p.png"));
        QVERIFY(photo.open(QIODevice::WriteOnly));
        const QByteArray bytes = TestPictures::pngBytes(4, 3);
        photo.write(bytes);
        photo.close();
        const QString chosen = "data:image/png;base64," + QString::fromLatin1(bytes.toBase64());
        FakeDialogs dialogs;
        WorkbenchModel model(Fixture::session());
        const ProductRow a = RunReplies::row(QStringLiteral("A"));
        const ProductRow b = RunReplies::row(QStringLiteral("B"));
        model.productList()->reset({a, b});
        model.loadProduct(b); // B kept with no photos
        model.loadProduct(a);
        model.product()->setUploaded({QStringLiteral("data:a0")});
        dialogs.openAnswers.enqueue(QStringList{photo.fileName()});
        {
            HeldWorkers held;
            model.mainImages()->uploadImages();
            QCOMPARE(model.product()->uploaded(), QStringList{"data:a0"});
            model.loadProduct(b);
            held.release();
            QVERIFY(TestSupport::waitForWorkers());
        }
        QTRY_COMPARE(model.snapshots().value("A").uploaded.size(), 2);
        QCOMPARE(ImageSource::textsOf(model.snapshots().value("A").uploaded), (QStringList{"data:a0", chosen}));
        QVERIFY(model.product()->uploaded().isEmpty());
        model.loadProduct(a);
        QCOMPARE(model.product()->uploaded(), (QStringList{"data:a0", chosen}));
        QCOMPARE(model.product()->canvasMode(), QStringLiteral("material"));
    }
};

MAVELO_TEST_MAIN(TestPageMainImageRequests)
#include "tst_pagemainimagerequests.moc"
