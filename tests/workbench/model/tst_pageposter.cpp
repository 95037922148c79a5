#include "AnsweringDialogs.h"
#include "PageBench.h"
#include "RecordingDesktop.h"
#include "RunReplies.h"

#include <QTemporaryDir>

using Fixture::fileBytes;
using Fixture::imageReply;
using Fixture::pictureBytes;
using RunReplies::imagePath;

// The poster as the page holds it: it stays when another product of the list
// is opened, and stays the poster of the product it was made for; against the
// stand-in service (the poster tool on its own: poster/tst_postertool).
class TestPagePoster : public PageTest
{
    Q_OBJECT

private slots:
    // A fresh page opens with a product of its own, named before any change:
    // a poster made for it is exported under that name.
    void freshPagesPosterIsNamedAfterItsProduct()
    {
        AnsweringDialogs dialogs; // cancels
        auto model = newModel();
        model->poster()->setPosterImage(TestPictures::dataUrl(pictureBytes("PNG"), "image/png"));
        model->poster()->exportPoster();
        QCOMPARE(dialogs.saveRequests.size(), 1);
        QCOMPARE(model->product()->productName(), QStringLiteral("宝宝游戏围栏 婴儿爬行护栏"));
        QCOMPARE(dialogs.saveRequests.first().suggestedName, QStringLiteral("活动海报_宝宝游戏围栏 婴儿爬行护栏.png"));
    }

    // Row 2's poster, then row 3 opened from the state kept for it: the
    // poster page still shows row 2's poster and says so, and its export is
    // named after row 2 and holds that poster. Back on row 2, the line goes.
    void posterKeepsItsProductAcrossRows()
    {
        QTemporaryDir target;
        AnsweringDialogs dialogs;
        RecordingDesktop desktop;
        auto model = newModel();
        model->productList()->reset({ProductRow{QStringLiteral("1"), QStringLiteral("甲")},
                                     ProductRow{QStringLiteral("2"), QStringLiteral("乙")},
                                     ProductRow{QStringLiteral("3"), QStringLiteral("丙")}});
        const auto rowAt = [&model](int index) { return model->productList()->at(index); };
        // Rows without links: each product's name is typed.
        model->loadProduct(rowAt(2));
        model->product()->setProductName(QStringLiteral("丙商品"));
        model->loadProduct(rowAt(1));
        model->product()->setProductName(QStringLiteral("乙商品 加厚款"));
        model->product()->setUploaded({Fixture::dataUrl("p")});
        const QByteArray posterOfRow2 = pictureBytes("PNG", Qt::darkGreen);
        service.script(imagePath, imageReply(TestPictures::dataUrl(posterOfRow2, "image/png")));
        model->poster()->generatePoster();
        QTRY_VERIFY(!model->runs()->generating());
        const QString poster = model->poster()->posterImage();
        QVERIFY(!poster.isEmpty());
        QCOMPARE(model->poster()->posterFrom(), QString());

        model->loadProduct(rowAt(2));
        QCOMPARE(model->product()->productName(), QStringLiteral("丙商品"));
        QCOMPARE(model->poster()->posterImage(), poster);
        QCOMPARE(model->poster()->posterFrom(), QStringLiteral("来自「乙商品 加厚款」"));
        const QString path = target.filePath(QStringLiteral("poster.png"));
        dialogs.saveAnswers.enqueue(path);
        model->poster()->exportPoster();
        QTRY_COMPARE(model->toast(), QStringLiteral("海报已导出"));
        QCOMPARE(dialogs.saveRequests.last().suggestedName, QStringLiteral("活动海报_乙商品 加厚款.png"));
        QCOMPARE(fileBytes(path), posterOfRow2);

        model->loadProduct(rowAt(1));
        QCOMPARE(model->poster()->posterFrom(), QString());
    }
};

MAVELO_TEST_MAIN(TestPagePoster)
#include "tst_pageposter.moc"
