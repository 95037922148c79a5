#include "AnsweringDialogs.h"
#include "AnsweringQuestions.h"
#include "PageBench.h"
#include "RecordingDesktop.h"
#include "RunReplies.h"

#include <QTemporaryDir>

using Fixture::fileBytes;
using RunReplies::row;
using RunReplies::textPath;

namespace {

const QString collectApi = QStringLiteral("/collect/product-link");

// A collection's reply: a product of that title without photos.
StandInService::Reply collected(const char *title)
{
    return StandInService::Reply::json(200, {{"product", QJsonObject{{"title", title}}}});
}

}

// The listing copy as the page holds it: the English copy stays when another
// product of the list is opened, and stays the copy of the product it was
// written for, and Chinese texts that find their product gone say so;
// against the stand-in service (the copy tool on its own: copy/tst_copytool;
// neither copy starting while a collection is out, with every other run that
// spends points: tst_pagemainimageruns).
class TestPageCopy : public PageTest
{
    Q_OBJECT

private slots:
    // Row 2's English copy, then row 3 opened from the state kept for it: the
    // copy says whose it is, and row 3's text file does not hold it as row
    // 3's; the export writes it beside, in a file named after row 2's
    // product. Back on row 2, the line goes and the file holds it.
    void englishCopyKeepsItsProductAcrossRows()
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
        model->product()->setProductName(QStringLiteral("乙商品"));
        service.script(textPath, StandInService::Reply::json(200, {{"text", R"({"title":"Straw Hat"})"}}));
        model->copy()->generateCopyEn();
        QTRY_VERIFY(!model->copy()->copyEnBusy());
        QCOMPARE(model->copy()->copyEnText(), QStringLiteral("Straw Hat"));
        QCOMPARE(model->copy()->copyEnFrom(), QString());

        model->loadProduct(rowAt(2));
        QCOMPARE(model->product()->productName(), QStringLiteral("丙商品"));
        QCOMPARE(model->copy()->copyEnText(), QStringLiteral("Straw Hat"));
        QCOMPARE(model->copy()->copyEnFrom(), QStringLiteral("来自「乙商品」"));
        const QString path = target.filePath(QStringLiteral("copy.txt"));
        dialogs.saveAnswers.enqueue(path);
        model->copy()->exportCopyDoc();
        QTRY_COMPARE(model->toast(),
                     QStringLiteral("文案已导出 · 英文文案来自「乙商品」，已另存为「跨境英文文案_乙商品.txt」"));
        QCOMPARE(dialogs.saveRequests.last().suggestedName, QStringLiteral("标题卖点_丙商品.txt"));
        QCOMPARE(fileBytes(target.filePath(QStringLiteral("跨境英文文案_乙商品.txt"))),
                 QStringLiteral("商品：乙商品（产品ID：2）\n【跨境英文文案】\nStraw Hat").toUtf8());
        QVERIFY(fileBytes(path).startsWith(QStringLiteral("【搜索标题】\n丙商品\n").toUtf8()));
        QVERIFY(!fileBytes(path).contains("Straw Hat"));
        QVERIFY(!fileBytes(path).contains(QStringLiteral("【跨境英文文案】").toUtf8()));

        model->loadProduct(rowAt(1));
        QCOMPARE(model->copy()->copyEnFrom(), QString());
        const QString ofProduct2 = target.filePath(QStringLiteral("copy2.txt"));
        dialogs.saveAnswers.enqueue(ofProduct2);
        model->copy()->exportCopyDoc();
        QTRY_COMPARE(model->toast(), QStringLiteral("文案已导出"));
        QVERIFY(fileBytes(ofProduct2).endsWith(QStringLiteral("\n\n【跨境英文文案】\nStraw Hat").toUtf8()));
    }

    // Chinese texts written for a product that is gone when they come have
    // no place the seller can reach: replaced by a pasted link's product
    // (the collection asked first), or, in no row of the list, left for a
    // row. They are told, not dropped without a word, and change nothing.
    // A row left for a pasted link's product keeps its state: they go there.
    void chineseCopyThatFindsItsProductGoneIsTold_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("toast");
        QTest::newRow("replaced by a pasted link's product")
            << "collected"
            << "标题卖点已生成，但「甲 遮阳帽」已被新采集的商品替换，未保留";
        QTest::newRow("in no row, left for a row") << "left"
                                                   << "标题卖点已生成，但「甲 遮阳帽」不在选品表中，未保留";
        QTest::newRow("a row, left for a pasted link's product") << "rowLeft"
                                                                 << "标题卖点已生成，已存回「R」";
    }
    void chineseCopyThatFindsItsProductGoneIsTold()
    {
        QFETCH(QString, how);
        QFETCH(QString, toast);
        AnsweringQuestions questions(true);
        auto model = newModel();
        model->productList()->reset({row("R"), row("S")});
        if (how == u"rowLeft")
            model->loadProduct(row("R")); // no link, no state kept: the workbench's state is R's now
        model->product()->setProductName(QStringLiteral("甲 遮阳帽"));
        model->product()->setUploaded({Fixture::dataUrl("p")});
        StandInService::Reply written = StandInService::Reply::json(
            200, {{"text", R"({"searchTitle":"改写的标题","mainTitle":"轻薄透气","points":["防晒"]})"}});
        written.held = true;
        service.script(textPath, written);
        model->copy()->generateCopy();
        QTRY_COMPARE(service.heldCount(), 1);

        QString openName;
        if (how == u"left") {
            model->loadProduct(row("S"));
            QCOMPARE(model->currentOfferId(), QStringLiteral("S"));
            openName = model->product()->productName();
        } else {
            service.scriptApi(collectApi, collected("乙 围栏"));
            model->setLinkInput(QStringLiteral("https://detail.1688.com/offer/2.html"));
            model->collect();
            QTRY_VERIFY(!model->collecting());
            QCOMPARE(model->currentOfferId(), QString());
            openName = QStringLiteral("乙 围栏");
        }
        QCOMPARE(questions.asked.size(), how == u"rowLeft" ? 0 : 1);
        QCOMPARE(model->product()->productName(), openName);

        service.releaseHeld();
        QTRY_VERIFY(!model->copy()->copyBusy());
        QCOMPARE(model->toast(), toast);
        QCOMPARE(model->product()->productName(), openName);
        QVERIFY(model->product()->title() != QStringLiteral("轻薄透气"));
        if (how == u"rowLeft") {
            const WorkbenchSnapshot kept = model->snapshots().value(QStringLiteral("R"));
            QCOMPARE(kept.productName, QStringLiteral("改写的标题"));
            QCOMPARE(kept.title, QStringLiteral("轻薄透气"));
        }
    }
};

MAVELO_TEST_MAIN(TestPageCopy)
#include "tst_pagecopy.moc"
