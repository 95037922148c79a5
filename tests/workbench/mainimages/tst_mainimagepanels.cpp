/*
 * Checks the panels in both directions: state set through the model's parts must show in the
 * items, which are found by name, and a click, key or slider move must end up in the model. After
 * input the stored value is compared at once, while texts that follow a model change are mostly
 * read after host.settle(). The slider, shot count and progress tests run over data rows. The
 * others walk through one sequence, where later checks rest on the state that earlier steps left
 * behind.
 */
#include "AnsweringDialogs.h"
#include "PageSession.h"
#include "PanelFixture.h"
#include "TestSupport.h"
#include "workbench/model/WorkbenchModel.h"

// The main-image tool's panels offscreen over a model set directly: its
// settings in the page's right column, the buttons a run locks, and the
// filmstrip's tiles, queue and history.
class TestMainImagePanels : public PanelTest
{
    Q_OBJECT

public:
    // The base gets a factory and not a finished model, so the test class itself holds none and
    // reaches it through m().
    TestMainImagePanels() : PanelTest([] { return std::make_unique<WorkbenchModel>(Fixture::session()); }) { }

private:
    WorkbenchModel &m() { return model<WorkbenchModel>(); }

private slots:
    // The rows sit on both sides of each limit. The position is cut to a whole number, never
    // rounded, and the word changes at 35, 55 and 80. So 79.99 is stored as 79 and keeps the word
    // of the band from 55, while 80 gets the next one.
    void strengthSlider_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("word");
        QTest::newRow("72.9") << 72.9 << 72 << "稳健还原";
        QTest::newRow("left end") << 0.0 << 0 << "大幅再创作";
        QTest::newRow("right end") << 100.0 << 100 << "高度还原";
        QTest::newRow("79.99") << 79.99 << 79 << "稳健还原";
        QTest::newRow("80") << 80.0 << 80 << "高度还原";
        QTest::newRow("55") << 55.0 << 55 << "稳健还原";
        QTest::newRow("54.99") << 54.99 << 54 << "中等自由";
        QTest::newRow("35") << 35.0 << 35 << "中等自由";
        QTest::newRow("34.99") << 34.99 << 34 << "大幅再创作";
    }
    void strengthSlider()
    {
        QFETCH(double, position);
        QFETCH(int, stored);
        QFETCH(QString, word);
        QVERIFY(host.show(QStringLiteral("PageMainRight"), m(), {330, 900}));
        QQuickItem *slider = host.item(QStringLiteral("strengthSlider"));
        QVERIFY(slider->setProperty("value", position));
        // Writing the property only places the slider. The signal that reports a user's move is
        // raised by hand, and the stored strength is checked directly after it.
        QVERIFY(QMetaObject::invokeMethod(slider, "moved"));
        QCOMPARE(m().mainImages()->refStrength(), stored);
        host.settle();
        QCOMPARE(host.text(QStringLiteral("strengthValue")), QString::number(stored) + QLatin1Char('%'));
        QCOMPARE(host.text(QStringLiteral("strengthWord")), word);
    }

    // The label carries the number of shots: nine on TikTok, and on the other platforms listed
    // five with the preset and six without. The TikTok switch shows on that platform alone.
    void shotCountAndTikTokSwitch_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("tikTokSwitch");
        QTest::newRow("tiktok") << "tiktok"
                                << "lunebo"
                                << "一键生成 9 张" << true;
        QTest::newRow("pdd, preset on") << "pdd"
                                        << "lunebo"
                                        << "一键生成 5 张" << false;
        QTest::newRow("pdd, preset off") << "pdd"
                                         << ""
                                         << "一键生成 6 张" << false;
        QTest::newRow("taobao, preset off") << "taobao"
                                            << ""
                                            << "一键生成 6 张" << false;
    }
    void shotCountAndTikTokSwitch()
    {
        QFETCH(QString, platform);
        QFETCH(QString, preset);
        QFETCH(QString, label);
        QFETCH(bool, tikTokSwitch);
        // Turned on before the page exists, so that the last check can tell whether hiding the
        // switch on another platform also clears the setting. It must not.
        m().mainImages()->setTkUGC(true);
        QVERIFY(host.show(QStringLiteral("PageMainRight"), m(), {330, 900}));
        // Platform and preset change while the page is already showing, so the label and the
        // switch have to follow the model and not just start out right.
        m().setPlatform(platform);
        m().setShopPreset(preset);
        host.settle();
        QCOMPARE(host.text(QStringLiteral("generateAllButton")), label);
        QCOMPARE(host.shown(QStringLiteral("tkUGCSwitch")), tikTokSwitch);
        QVERIFY(m().mainImages()->tkUGC());
    }

    void generatingLocksGenerateButtonsOnly()
    {
        AnsweringDialogs dialogs;
        QVERIFY(host.show(QStringLiteral("PageMainRight"), m(), {330, 900}));
        QCOMPARE(host.text(QStringLiteral("generateOneButton")), QStringLiteral("生成当前主图"));
        // Only the flag is set and no run is started, so the lock is tested by itself and lasts to
        // the end of the test.
        m().runs()->setGenerating(true);
        host.settle();
        QCOMPARE(host.text(QStringLiteral("generateOneButton")), QStringLiteral("生成中…"));
        QVERIFY(!host.enabled(QStringLiteral("generateOneButton")));
        QVERIFY(!host.enabled(QStringLiteral("generateAllButton")));
        // Export and the link field stay usable during a run, because only the generate buttons
        // are locked.
        QVERIFY(host.enabled(QStringLiteral("exportPackageButton")));
        QVERIFY(host.enabled(QStringLiteral("linkField")));

        // The click proves that the button really works during a run. With no results, the model
        // answers with a toast before any folder is asked for, hence the count of zero dialogs.
        host.click(QStringLiteral("exportPackageButton"));
        QCOMPARE(m().toast(), QStringLiteral("还没有已生成的主图，先生成再导出"));
        QCOMPARE(dialogs.asked(), 0);
    }

    void pointsEditorWritesEveryKey()
    {
        QVERIFY(host.show(QStringLiteral("PageMainRight"), m(), {330, 900}));
        auto *area = host.item(QStringLiteral("pointsEditorArea"));
        m().product()->setPointsText(QStringLiteral("一"));
        host.settle();
        host.type(area, QString());
        // Key events go to the window, so they reach the editor only while it has the focus.
        QTest::keyClick(host.view(), Qt::Key_Return);
        QTest::keyClicks(host.view(), QStringLiteral("2"));
        // The text set by the model is kept and the keys are added at its end. No focus change or
        // other confirmation comes before this check, so the editor must write as it is typed in.
        QCOMPARE(m().product()->pointsText(), QStringLiteral("一\n2"));
        // Typing must not cut the editor off from the model: a text set afterwards still has to
        // replace what it shows.
        m().product()->setPointsText(QStringLiteral("三"));
        QCOMPARE(area->property("text").toString(), QStringLiteral("三"));
    }

    // ---- Filmstrip ----

    void filmstripStripOnTikTok()
    {
        m().setPlatform(QStringLiteral("tiktok"));
        m().product()->setGenerated({{1, GenImage(pictureSource(Qt::darkCyan))}});
        // Shot 20 lies past the nine tiles and must be ignored, so only shot 1 gets a badge.
        m().product()->setNewShots({1, 20});
        QVERIFY(host.show(QStringLiteral("Filmstrip"), m(), {900, 160}));
        // Tiles count from 0, so the ninth is filmTile8 and there must be no filmTile9.
        QCOMPARE(host.items(QStringLiteral("filmTile8")).size(), 1);
        QVERIFY(ViewTesting::itemsUnder(host.root(), QStringLiteral("filmTile9")).isEmpty());
        QCOMPARE(host.text(QStringLiteral("filmHint")), QStringLiteral("9 张 · TikTok 跨境套图 · 首图白底"));
        QCOMPARE(host.items(QStringLiteral("newBadge")).size(), 1);

        // A tile with a result shows it; one without shows the material.
        host.click(QStringLiteral("filmTile1"));
        QCOMPARE(m().product()->activeShot(), 1);
        QCOMPARE(m().product()->canvasMode(), QStringLiteral("result"));
        // Shot 4 has no result, so the canvas must leave the result mode that the click on tile 1
        // chose.
        host.click(QStringLiteral("filmTile4"));
        QCOMPARE(m().product()->activeShot(), 4);
        QCOMPARE(m().product()->canvasMode(), QStringLiteral("material"));

        // The hint belongs to the strip tab; progress shows on every tab.
        m().runs()->setGenerating(true);
        // The progress is cut to whole percent, so 91.7 reads 91%.
        m().runs()->setGenProgress(91.7);
        host.click(QStringLiteral("filmTabQueue"));
        QCOMPARE(m().mainImages()->filmTab(), QStringLiteral("queue"));
        QVERIFY(!host.shown(QStringLiteral("filmHint")));
        QCOMPARE(host.text(QStringLiteral("filmProgress")), QStringLiteral("生成中 91%"));
        QVERIFY(host.shown(QStringLiteral("queueHint")));
    }

    // Cutting instead of rounding keeps 99.9 at 99%, so 100% appears only once the progress is
    // there. In the last row a progress of 50 is set without a run and must stay hidden; its empty
    // text is never compared.
    void filmstripProgress_data()
    {
        QTest::addColumn<bool>("generating");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("text");
        QTest::newRow("91.7") << true << 91.7 << "生成中 91%";
        QTest::newRow("99.9") << true << 99.9 << "生成中 99%";
        QTest::newRow("0") << true << 0.0 << "生成中 0%";
        QTest::newRow("100") << true << 100.0 << "生成中 100%";
        QTest::newRow("not generating") << false << 50.0 << "";
    }
    void filmstripProgress()
    {
        QFETCH(bool, generating);
        QFETCH(double, progress);
        QFETCH(QString, text);
        // Set before the strip is shown, so this covers the state it opens with;
        // filmstripStripOnTikTok() covers a change while it is open.
        m().runs()->setGenerating(generating);
        m().runs()->setGenProgress(progress);
        QVERIFY(host.show(QStringLiteral("Filmstrip"), m(), {900, 160}));
        QCOMPARE(host.shown(QStringLiteral("filmProgress")), generating);
        if (generating)
            QCOMPARE(host.text(QStringLiteral("filmProgress")), text);
        QVERIFY(host.shown(QStringLiteral("filmHint")));
    }

    void filmstripQueueAndHistory()
    {
        // The last status is one the strip has no word for. It must appear as it stands and not as
        // an empty cell.
        const QStringList statuses{"pending", "running", "done", "failed", "stopped", "weird"};
        QList<GenQueueItem> queue;
        for (int i = 0; i < statuses.size(); ++i)
            queue << GenQueueItem(i, QStringLiteral("主图%1").arg(i + 1), QString(), statuses.at(i));
        m().mainImages()->setGenQueue(queue);
        QStringList nine;
        // The hue moves by 40 for each picture, from 0 to 320, which gives nine different colours
        // within the range fromHsv() accepts.
        for (int i = 0; i < 9; ++i)
            nine << pictureSource(QColor::fromHsv(i * 40, 160, 200), {60, 60});
        m().mainImages()->setGenHistory(
            {GenBatch(QStringLiteral("14:05"), nine), GenBatch(QStringLiteral("14:07 主图①"), nine.mid(0, 2))});
        // The queue tab is chosen in the model before the strip exists, the history tab later by a
        // click, so both ways of switching are covered.
        m().mainImages()->setFilmTab(QStringLiteral("queue"));
        QVERIFY(host.show(QStringLiteral("Filmstrip"), m(), {900, 160}));

        QStringList shownStatuses;
        for (int i = 0; i < statuses.size(); ++i)
            shownStatuses << child(host.item(QStringLiteral("queueCell%1").arg(i)), QStringLiteral("queueStatus"))
                                 ->property("text")
                                 .toString();
        QCOMPARE(shownStatuses, (QStringList{"待生成", "生成中", "完成", "失败", "已停止", "weird"}));
        host.grab(QStringLiteral("filmstrip-queue"));

        host.click(QStringLiteral("filmTabHistory"));
        const QList<QQuickItem *> first =
            ViewTesting::itemsUnder(host.item(QStringLiteral("historyBatch0")), QStringLiteral("historyThumb"));
        // A batch shows five thumbnails at most, while its caption still counts all nine pictures.
        QCOMPARE(first.size(), 5);
        QCOMPARE(child(host.item(QStringLiteral("historyBatch0")), QStringLiteral("historyCaption"))
                     ->property("text")
                     .toString(),
                 QStringLiteral("14:05 · 9 张"));
        // A batch below that limit shows every picture, with no empty places filled in.
        QCOMPARE(
            ViewTesting::itemsUnder(host.item(QStringLiteral("historyBatch1")), QStringLiteral("historyThumb")).size(),
            2);
        QCOMPARE(child(host.item(QStringLiteral("historyBatch1")), QStringLiteral("historyCaption"))
                     ->property("text")
                     .toString(),
                 QStringLiteral("14:07 主图① · 2 张"));
        host.grab(QStringLiteral("filmstrip-history"));
    }
};

MAVELO_TEST_MAIN(TestMainImagePanels)
#include "tst_mainimagepanels.moc"
