/*
 * Shows the video tool's QML panels and compares what they display with the state of the
 * ToolFixture behind them. Each case sets values on the model, shows the panels through host, and
 * looks items up by object name to read their text, visibility and enabled state. Clicks go the
 * other way, into the model's history or out to the desktop. A model change made after the panels
 * are shown is given host.settle() before the result is read.
 */
#include "PageSession.h"
#include "PanelFixture.h"
#include "RecordingDesktop.h"
#include "TestSupport.h"
#include "ToolFixture.h"

// The video tool's panels offscreen over a model set directly: the product's
// own video and the history, the buttons as the job makes them, and the
// links a history row opens.
class TestVideoPanels : public PanelTest
{
    Q_OBJECT

public:
    // The base takes a factory, so it decides when a fixture is built. m() asks the base for that
    // model as a ToolFixture, so the factory must go on making one.
    TestVideoPanels() : PanelTest([] { return std::make_unique<ToolFixture>(Fixture::session()); }) { }

private:
    ToolFixture &m() { return model<ToolFixture>(); }

private slots:
    void ownVideoSectionAndHistory()
    {
        m().product()->setProductVideoUrl(QStringLiteral("http://127.0.0.1:9/own.mp4"));
        QVERIFY(host.showTool(QStringLiteral("VideoCenter"), QStringLiteral("VideoRight"), m(), {1000, 900}));
        QCOMPARE(host.text(QStringLiteral("videoProductStatus")), QStringLiteral("✓ 商品自带视频，可直接用"));
        for (const char *name : {"ownVideoOpen", "ownVideoAdd", "ownVideoCopy"})
            QVERIFY2(host.shown(QLatin1String(name)), name);
        // With an empty history the heading is hidden, not shown with a count of zero.
        QVERIFY(!host.shown(QStringLiteral("videoHistoryTitle")));

        host.click(QStringLiteral("ownVideoAdd"));
        // The second click adds the same link again and must leave one entry: the size stays 1 and
        // the heading counts （1）.
        host.click(QStringLiteral("ownVideoAdd"));
        QCOMPARE(m().video()->videoHistory().size(), 1);
        QCOMPARE(host.text(QStringLiteral("videoHistoryTitle")), QStringLiteral("已出成片（1）"));
        QVERIFY(host.shown(QStringLiteral("videoHistoryRow0")));
        QVERIFY(
            child(host.item(QStringLiteral("videoHistoryRow0")), QStringLiteral("videoRowSourceBadge"))->isVisible());
    }

    // The latest video is headed with the aspect it was made in, whatever
    // aspect is chosen since; a product's own video says so.
    void latestVideoSaysItsAspect()
    {
        m().video()->setVideoResult(QStringLiteral("http://127.0.0.1:9/made.mp4"), QStringLiteral("9:16"));
        m().video()->setVideoAspect(QStringLiteral("16:9"));
        QVERIFY(host.showTool(QStringLiteral("VideoCenter"), QStringLiteral("VideoRight"), m(), {1000, 900}));
        QCOMPARE(host.text(QStringLiteral("latestVideoTitle")), QStringLiteral("最新成片 · 9:16"));
        // An own video is stored with 自带 in place of an aspect, and the heading turns that value
        // into 商品自带视频 instead of printing it as it stands.
        m().video()->setVideoResult(QStringLiteral("http://127.0.0.1:9/own.mp4"), QStringLiteral("自带"));
        host.settle();
        QCOMPARE(host.text(QStringLiteral("latestVideoTitle")), QStringLiteral("最新成片 · 商品自带视频"));
    }

    void videoButtonsFollowTheJob_data()
    {
        QTest::addColumn<bool>("single");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<bool>("frame");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("batchLabel");
        QTest::addColumn<QString>("batchLine");
        QTest::addColumn<QString>("busyText");
        const QString idleLine = QStringLiteral("有商家自带视频的直接拉取，没有的用主图 AI 生成，串行排队。");
        // The 3 is the number of rows the test puts in the product list.
        const QString count = QStringLiteral("为选品表 3 个商品拉取/生成视频");
        QTest::newRow("idle") << false << false << true << "一键生成本商品视频" << false << true << count << idleLine
                              << "";
        // Without a picture only the single run is barred; the batch works from the list's rows,
        // so its button stays enabled.
        QTest::newRow("idle, no frame") << false << false << false << "一键生成本商品视频" << false << false << count
                                        << idleLine << "";
        QTest::newRow("single") << true << false << true << "生成中…" << true << false << count << idleLine
                                << "生成中…";
        // A running batch disables the product button but leaves its label alone and gives it no
        // spinner. No batch stage is set here, and the line then reads 准备中….
        QTest::newRow("batch") << false << true << true << "一键生成本商品视频" << false << false << "排队处理中…"
                               << "准备中…"
                               << "批量出片中…";
    }
    void videoButtonsFollowTheJob()
    {
        QFETCH(bool, single);
        QFETCH(bool, batch);
        QFETCH(bool, frame);
        QFETCH(QString, label);
        QFETCH(bool, spinner);
        QFETCH(bool, enabled);
        QFETCH(QString, batchLabel);
        QFETCH(QString, batchLine);
        QFETCH(QString, busyText);
        // Default rows are enough, as only their number is shown.
        m().productList()->reset({ProductRow(), ProductRow(), ProductRow()});
        if (frame)
            m().product()->setUploaded({pictureSource(Qt::darkCyan)});
        m().video()->setVideoGenBusy(single);
        m().video()->setBatchBusy(batch);
        QVERIFY(host.showTool(QStringLiteral("VideoCenter"), QStringLiteral("VideoRight"), m(), {1000, 900}));

        QQuickItem *generate = host.item(QStringLiteral("videoGenerateButton"));
        QCOMPARE(host.text(QStringLiteral("videoGenerateButton")), label);
        QCOMPARE(hasVisibleSpinner(generate), spinner);
        QCOMPARE(generate->isEnabled(), enabled);
        QCOMPARE(host.shown(QStringLiteral("videoNoFrameHint")), !frame);
        QCOMPARE(host.text(QStringLiteral("videoBatchButton")), batchLabel);
        // Each run locks out the other: the batch button is off during a single run as well as
        // during its own.
        QCOMPARE(host.enabled(QStringLiteral("videoBatchButton")), !single && !batch);
        QCOMPARE(host.text(QStringLiteral("videoBatchLine")), batchLine);
        QCOMPARE(host.shown(QStringLiteral("videoStopButton")), single || batch);
        QCOMPARE(host.shown(QStringLiteral("videoBusyBar")), single || batch);
        // The idle rows hold an empty busyText, which is not compared because the bar is hidden.
        if (single || batch)
            QCOMPARE(host.text(QStringLiteral("videoBusyText")), busyText);
        QCOMPARE(host.shown(QStringLiteral("videoHintBox")), !single && !batch);
    }

    void historyRowOpensOnlyWebLinks()
    {
        RecordingDesktop desktop;
        // The file link is put straight into the history, so it is the row's open button that has
        // to turn it down.
        m().video()->setVideoHistory(
            {ProductVideo(QStringLiteral("file:///etc/passwd"), QString(), QStringLiteral("本地"),
                          QStringLiteral("file:///etc/passwd"), QStringLiteral("9:16"), QStringLiteral("14:05")),
             ProductVideo(QStringLiteral("https://cdn.example.com/v.mp4"), QString(), QStringLiteral("成片"),
                          QStringLiteral("https://cdn.example.com/v.mp4"), QStringLiteral("16:9"),
                          QStringLiteral("14:05"))});
        QVERIFY(host.show(QStringLiteral("VideoCenter"), m(), {700, 1200}));
        QCOMPARE(child(host.item(QStringLiteral("videoHistoryRow1")), QStringLiteral("videoRowDetail"))
                     ->property("text")
                     .toString(),
                 QStringLiteral("16:9 · 14:05"));
        auto press = [&](int row) {
            QQuickItem *button =
                child(host.item(QStringLiteral("videoHistoryRow%1").arg(row)), QStringLiteral("videoRowOpen"));
            // The button's position must be final before it is mapped, or the click lands beside
            // it.
            host.settle();
            // Half the size gives the centre in the button's own coordinates, say (30, 12) for 60
            // × 24; the click needs it in the scene's.
            const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
            QTest::mouseClick(host.view(), Qt::LeftButton, {}, centre.toPoint());
        };
        press(0);
        QVERIFY(desktop.opened.isEmpty());
        // The same click on a web link does open it, which shows that the empty list after row 0
        // was a refusal and not a missed button.
        press(1);
        QCOMPARE(desktop.opened, QList<QUrl>{QUrl(QStringLiteral("https://cdn.example.com/v.mp4"))});
    }
};

MAVELO_TEST_MAIN(TestVideoPanels)
#include "tst_videopanels.moc"
