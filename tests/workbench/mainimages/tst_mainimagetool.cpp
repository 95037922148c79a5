/*
 * Checks what the main-image tool derives from the product's fields: tests write to the product
 * (reference strength goes through the tool itself) and read the answer back from the tool. Each
 * check is a pair of slots, the one ending in _data filling a table and its partner running once
 * per row on a freshly built fixture. Photos, generated images, mode and shot are set first, and
 * signal spies are attached only afterwards, so that the setup is not counted.
 */
#include "PageSession.h"
#include "TestSupport.h"

#include "ToolFixture.h"

#include <QSignalSpy>

// The main-image tool's own values: the word of the reference strength, the
// canvas's pictures and the choice of a shot, over the product's fields the
// page holds.
class TestMainImageTool : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each data row as well as each test function, so no row starts from
    // client state left by the one before.
    void init() { TestSupport::wipeClientState(); }

    // The rows sit on both sides of each threshold: 80 still gives the top word while 79 drops to
    // the next, and likewise 55/54 and 35/34. 150 and -5 pin the outer words for extreme input.
    void refStrengthWord_data()
    {
        QTest::addColumn<int>("strength");
        QTest::addColumn<QString>("word");
        // The list type is spelled out because a nested braced list has no type the loop could
        // deduce.
        for (const auto &[strength, word] : std::initializer_list<std::pair<int, const char *>>{{150, "高度还原"},
                                                                                                {80, "高度还原"},
                                                                                                {79, "稳健还原"},
                                                                                                {55, "稳健还原"},
                                                                                                {54, "中等自由"},
                                                                                                {35, "中等自由"},
                                                                                                {34, "大幅再创作"},
                                                                                                {0, "大幅再创作"},
                                                                                                {-5, "大幅再创作"}})
            QTest::addRow("%d", strength) << strength << QString::fromUtf8(word);
    }

    void refStrengthWord()
    {
        QFETCH(int, strength);
        QFETCH(QString, word);
        ToolFixture model(Fixture::session());
        MainImageTool &main = *model.mainImages();
        main.setRefStrength(strength);
        QCOMPARE(main.refStrengthWord(), word);
    }

    // The main-image canvas: the reference photo, the active shot's result, and
    // what the card shows in each mode.
    void canvasPictures_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("refIndex");
        QTest::addColumn<int>("shot");
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("canvas");
        QTest::newRow("result") << "result" << 1 << 2 << "p1"
                                << "r2"
                                << "r2";
        QTest::newRow("result, none yet: the photo") << "result" << 1 << 3 << "p1"
                                                     << ""
                                                     << "p1";
        QTest::newRow("material") << "material" << 1 << 2 << "p1"
                                  << "r2"
                                  << "p1";
        // Compare mode yields the result as the canvas picture, even though a reference photo is
        // present.
        QTest::newRow("compare") << "compare" << 0 << 2 << "p0"
                                 << "r2"
                                 << "r2";
        // Index 5 is past the two uploaded photos, so the reference is empty; material mode then
        // stays empty instead of falling back to r2.
        QTest::newRow("no photo chosen") << "material" << 5 << 2 << ""
                                         << "r2"
                                         << "";
        QTest::newRow("neither") << "result" << -1 << 3 << ""
                                 << ""
                                 << "";
        // Shot 4 has an entry in the map, but its image is empty; it must count as no result, just
        // like shot 3, which has no entry.
        QTest::newRow("an empty stored result") << "result" << 0 << 4 << "p0"
                                                << ""
                                                << "p0";
    }

    void canvasPictures()
    {
        QFETCH(QString, mode);
        QFETCH(int, refIndex);
        QFETCH(int, shot);
        ToolFixture model(Fixture::session());
        MainImageTool &main = *model.mainImages();
        model.product()->setUploaded({QStringLiteral("p0"), QStringLiteral("p1")});
        model.product()->setGenerated({{2, GenImage(QStringLiteral("r2"))}, {4, GenImage()}});
        model.product()->setCanvasMode(mode);
        model.product()->setRefIndex(refIndex);
        model.product()->setActiveShot(shot);
        // QTEST compares with the current row's column of that name, which is why these three are
        // not fetched above.
        QTEST(main.refSrc(), "ref");
        QTEST(main.resultSrc(), "result");
        QTEST(main.canvasSrc(), "canvas");

        // A result that lands for the active shot shows at once.
        QSignalSpy canvasSpy(&main, &MainImageTool::canvasSrcChanged);
        // This replaces the whole map, leaving only the active shot's image. One signal is
        // expected in material mode too, where the canvas is the photo, so the check after it
        // reads resultSrc and not canvasSrc.
        model.product()->setGenerated({{shot, GenImage(QStringLiteral("new"))}});
        QCOMPARE(canvasSpy.count(), 1);
        QCOMPARE(main.resultSrc(), QStringLiteral("new"));
    }

    // Choosing a shot shows its result, or its material while it has none.
    void selectShotChoosesTheCanvasMode_data()
    {
        QTest::addColumn<int>("shot");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("mode");
        // In each row the starting mode differs from the expected one, so a selection that left
        // the mode alone would fail.
        QTest::newRow("with a result") << 1 << "material"
                                       << "result";
        QTest::newRow("with a result, from compare") << 1 << "compare"
                                                     << "result";
        QTest::newRow("without") << 3 << "result"
                                 << "material";
        QTest::newRow("an empty stored result") << 4 << "compare"
                                                << "material";
    }

    void selectShotChoosesTheCanvasMode()
    {
        QFETCH(int, shot);
        QFETCH(QString, from);
        ToolFixture model(Fixture::session());
        MainImageTool &main = *model.mainImages();
        model.product()->setUploaded({QStringLiteral("p0")});
        model.product()->setGenerated({{1, GenImage(QStringLiteral("r1"))}, {4, GenImage()}});
        model.product()->setCanvasMode(from);
        // Created after the setup, so the count covers selectShot alone, which must announce the
        // shot exactly once.
        QSignalSpy shotSpy(model.product(), &WorkbenchProduct::activeShotChanged);
        main.selectShot(shot);
        QCOMPARE(shotSpy.count(), 1);
        QCOMPARE(model.product()->activeShot(), shot);
        QTEST(model.product()->canvasMode(), "mode");
        // Only shot 1 has a usable image; shots 3 and 4 fall back to p0. No reference index is set
        // here, so this also relies on the default pointing at the first photo.
        QCOMPARE(main.canvasSrc(), shot == 1 ? QStringLiteral("r1") : QStringLiteral("p0"));
    }
};

MAVELO_TEST_MAIN(TestMainImageTool)
#include "tst_mainimagetool.moc"
