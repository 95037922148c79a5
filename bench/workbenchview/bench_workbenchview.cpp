// Workbench page on the software renderer, offscreen:
//  1. frame times while a whole-set run updates the progress and stores its
//     results one shot after another (every model change is followed by one
//     full frame: polish, sync, render); goal: no frame over 50 ms;
//  2. switching to the workbench page (building it and rendering its first
//     frame) with 12 results of about 1 MB each, cold (no picture decoded yet)
//     and again; goal: under 300 ms.
//  3. tool switches: a click on a tool of the left rail until the new tool's
//     panels are drawn, over every tool several times; goal: median within
//     50 ms.
//  4. product switches with a seller's 210 MB draft loaded: a click on a row
//     of the product list until the product is drawn with its 10 pictures
//     (5 photos, 5 results) decoded; goal: median within 100 ms.
// Checked: every page is built, every click finds its button, and every
// product switched to is drawn with its pictures. A smoke run makes each part
// once, with pictures of 60 × 60 and a draft of two products.
#include "BenchDraft.h"
#include "BenchHome.h"
#include "BenchPage.h"
#include "BenchPictures.h"
#include "BenchSmoke.h"
#include "service/SignedInSession.h"
#include "workbench/draft/DraftFile.h"
#include "workbench/model/WorkbenchModel.h"
#include "workbench/panelkit/ShotPicture.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QMap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

const int pictureSide = BenchSmoke::pick(600, 60);
const int draftProducts = BenchSmoke::pick(BenchDraft::products, 2);
const qsizetype draftPictureCharacters = BenchSmoke::pick<qsizetype>(BenchDraft::pictureCharacters, 16 * 1024);

// A PNG data URL of a noisy side × side picture (noise hardly compresses: 600 gives about 1 MB).
QString noisyPicture(int side, quint32 seed)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(noisyPng(side, seed, -1).toBase64());
}

// A page that goes whole with its part. The views' delegates go later
// (deleteLater, children of the application object until then): they are
// deleted here, while the part's model and the picture threads live, not at
// the application object's end.
struct PageGoes
{
    void operator()(QQuickWidget *view) const
    {
        delete view;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};
using Page = std::unique_ptr<QQuickWidget, PageGoes>;

// Builds the page over the model, shows it and renders its first frame.
Page buildPage(QQmlEngine &engine, WorkbenchModel &model)
{
    Page view(BenchPage::showWorkbench(engine, model).release());
    (void)view->grabFramebuffer();
    return view;
}

// The item under `item` (in the item tree: delegates of repeaters and views
// included) with that object name.
QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (!item || item->objectName() == name)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The window's items: the page and the popups over it (the product list).
QQuickItem *pageItem(QQuickWidget &view, const QString &name)
{
    return findItem(view.quickWindow()->contentItem(), name);
}

// Whether the model's product hands the views every one of its pictures
// (none waiting for its text to be made).
bool handedToTheViews(const WorkbenchModel &model)
{
    const QStringList photos = model.product()->property("uploaded").toStringList();
    const QVariantMap results = model.product()->property("generated").toMap();
    return std::none_of(photos.cbegin(), photos.cend(), [](const QString &photo) { return photo.isEmpty(); })
        && std::none_of(results.cbegin(), results.cend(),
                        [](const QVariant &result) { return result.value<GenImage>().srcText().isEmpty(); });
}

// Clicks a button of the page (its clicked() handler runs as on a click), then
// times until a frame is drawn and, with `waitForPictures`, until its
// pictures are decoded and drawn, `model`'s product handing the views every
// one of them. The main thread waits for events meanwhile, and looks at the
// page at most every 4 ms: looking is a walk over all of its items.
double clickUntilDrawn(QQuickWidget &view, const QString &button, bool waitForPictures,
                       const WorkbenchModel *model = nullptr)
{
    QQuickItem *item = pageItem(view, button);
    if (!item) {
        std::fprintf(stderr, "no %s on the page\n", qPrintable(button));
        std::exit(1);
    }
    QTimer wake;
    wake.start(4);
    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(item, "clicked");
    QCoreApplication::processEvents();
    (void)view.grabFramebuffer();
    const auto drawn = [&view, model] {
        return (!model || handedToTheViews(*model)) && BenchPage::picturesShown(view);
    };
    qint64 looked = timer.elapsed();
    bool done = !waitForPictures;
    while (!done && timer.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (timer.elapsed() - looked < 4)
            continue;
        looked = timer.elapsed();
        if (drawn()) {
            (void)view.grabFramebuffer();
            done = true;
        }
    }
    if (!BenchSmoke::check(done, "the product is drawn with its pictures")) {
        std::fprintf(stderr, "after a click on %s\n", qPrintable(button));
        std::exit(1);
    }
    return timer.nsecsElapsed() / 1e6;
}

double medianOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double frame(QQuickWidget &view)
{
    QElapsedTimer timer;
    timer.start();
    QCoreApplication::processEvents();
    (void)view.grabFramebuffer();
    return timer.nsecsElapsed() / 1e6;
}

using BenchSmoke::verdict;

} // namespace

int main(int argc, char **argv)
{
    const auto home = BenchHome::useFresh();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QQmlEngine engine;
    // `bench_workbenchview 4` runs the fourth part alone (to profile it).
    const int only = argc > 1 ? QByteArray(argv[1]).toInt() : 0;
    const auto chosen = [only](int part) { return only == 0 || only == part; };

    // The sign-in page has loaded the controls before the first switch to the
    // workbench. Its check box draws its own indicator, as the sign-in page's
    // does (the Basic style's check picture would be a texture that the
    // software renderer keeps when this window goes: a leak at exit).
    {
        QQuickWidget signIn(&engine, nullptr);
        auto *component = new QQmlComponent(&engine, &signIn);
        component->setData("import QtQuick\nimport QtQuick.Controls.Basic\nItem { Button {} TextField {} "
                           "CheckBox { indicator: Rectangle { implicitWidth: 15; implicitHeight: 15 } } "
                           "BusyIndicator {} Text { text: \"登录\" } }",
                           QUrl(QStringLiteral("qrc:/Mavelo/BenchSignInStandIn.qml")));
        signIn.setContent(QUrl(), component, component->create());
        signIn.resize(960, 680);
        signIn.show();
        (void)signIn.grabFramebuffer();
    }

    std::printf("making pictures…\n");
    QStringList results;
    for (int i = 0; i < 12; ++i)
        results << noisyPicture(pictureSide, 100 + i);
    const QStringList photos{noisyPicture(pictureSide, 1), noisyPicture(pictureSide, 2), noisyPicture(pictureSide, 3)};
    std::printf("one result: %.2f MB of data URL\n", results.first().size() / 1e6);

    // 1. A whole-set run on the open page.
    if (chosen(1)) {
        SignedInSession modelSession;
        WorkbenchModel model(&modelSession);
        model.product()->setUploaded(photos);
        model.setPlatform(QStringLiteral("tiktok"));
        auto view = buildPage(engine, model);
        // The page has been on screen a while when a run starts: its photos are shown.
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < BenchSmoke::pick(1000, 100))
            frame(*view);
        QList<double> frames;
        const int shots = model.mainImages()->mainCount();
        model.runs()->setGenerating(true);
        model.runs()->setGenProgress(0);
        frames << frame(*view);
        QMap<int, GenImage> generated;
        for (int shot = 0; shot < shots; ++shot) {
            model.product()->setActiveShot(shot);
            frames << frame(*view);
            // The progress moves while the shot is made.
            const int ticks = BenchSmoke::pick(8, 1);
            for (int tick = 1; tick <= ticks; ++tick) {
                model.runs()->setGenProgress((shot + tick / 10.0) * 100.0 / shots);
                frames << frame(*view);
            }
            generated.insert(shot, GenImage(results.at(shot % results.size())));
            model.product()->setGenerated(generated);
            model.product()->setCanvasMode(QStringLiteral("result"));
            model.runs()->setGenProgress((shot + 1) * 100.0 / shots);
            frames << frame(*view);
        }
        model.runs()->setGenerating(false);
        frames << frame(*view);

        if (qEnvironmentVariableIsSet("BENCH_VERBOSE")) // every frame over 30 ms
            for (qsizetype i = 0; i < frames.size(); ++i)
                if (frames[i] > 30)
                    std::printf("  frame %lld: %.1f ms\n", qlonglong(i), frames[i]);
        std::sort(frames.begin(), frames.end());
        const double worst = frames.last();
        const double median = frames.at(frames.size() / 2);
        std::printf(
            "whole-set run (%d shots, %lld frames): median %.1f ms, worst %.1f ms; goal: no frame over 50 ms: %s\n",
            shots, qlonglong(frames.size()), median, worst, verdict(worst <= 50));
    }

    // 2. Switching to the page with 12 results of about 1 MB each.
    if (chosen(2)) {
        SignedInSession modelSession;
        WorkbenchModel model(&modelSession);
        model.product()->setUploaded(photos);
        QMap<int, GenImage> generated;
        for (int i = 0; i < 12; ++i)
            generated.insert(i, GenImage(results.at(i)));
        model.product()->setGenerated(generated);
        model.product()->setCanvasMode(QStringLiteral("result"));
        ShotPicture::clearCache();

        double worst = 0;
        for (const char *visit : {"first (cold)", "second", "third"}) {
            QElapsedTimer timer;
            timer.start();
            auto view = buildPage(engine, model);
            const double ms = timer.nsecsElapsed() / 1e6;
            worst = std::max(worst, ms);
            std::printf("switch to the workbench, %s visit: %.1f ms\n", visit, ms);
            view.reset();
        }
        std::printf("switch to the workbench with 12 results of %.2f MB: worst %.1f ms; goal under 300 ms: %s\n",
                    results.first().size() / 1e6, worst, verdict(worst < 300));
    }

    // 3. Tool switches on the page with a product's photos and results.
    if (chosen(3)) {
        SignedInSession modelSession;
        WorkbenchModel model(&modelSession);
        model.product()->setUploaded(photos);
        QMap<int, GenImage> generated;
        for (int i = 0; i < 5; ++i)
            generated.insert(i, GenImage(results.at(i)));
        model.product()->setGenerated(generated);
        auto view = buildPage(engine, model);
        // Every tool of the table, the one the page opens with last: every click changes the page.
        QStringList tools;
        for (const ToolRow &row : model.tools())
            tools << row.key;
        tools.move(0, tools.size() - 1);
        // One round to build every panel once, then the measured rounds.
        for (const QString &tool : tools)
            clickUntilDrawn(*view, QStringLiteral("nav:") + tool, false);
        QList<double> times;
        QMap<QString, QList<double>> byTool;
        for (int round = 0; round < BenchSmoke::pick(5, 1); ++round) {
            for (const QString &tool : tools) {
                times << clickUntilDrawn(*view, QStringLiteral("nav:") + tool, false);
                byTool[tool] << times.last();
            }
        }
        QString perTool;
        for (const QString &tool : tools)
            perTool += QStringLiteral(" %1 %2").arg(tool).arg(medianOf(byTool.value(tool)), 0, 'f', 1);
        std::printf("tool switch medians by tool (ms):%s\n", qPrintable(perTool));
        const double median = medianOf(times);
        std::printf("tool switch, rail click to the new tool's panels drawn (%lld switches): median %.1f ms, worst "
                    "%.1f ms; goal: median within 50 ms: %s\n",
                    qlonglong(times.size()), median, *std::max_element(times.cbegin(), times.cend()),
                    verdict(median <= 50));
    }

    // 4. Product switches with a seller's draft loaded.
    if (chosen(4)) {
        std::printf("writing the draft…\n");
        std::fflush(stdout);
        const QString path = *DraftFile::path();
        const qint64 bytes = BenchDraft::writeDraft(path, draftProducts, draftPictureCharacters);
        SignedInSession modelSession;
        WorkbenchModel model(&modelSession);
        model.loadDraftFromDisk();
        if (!BenchSmoke::check(model.productList()->count() == draftProducts, "the draft's products are loaded"))
            return 1;
        auto view = buildPage(engine, model);
        QList<double> times;
        for (int round = 0; round < BenchSmoke::pick(12, 1); ++round) {
            // Every product once: none of its pictures has been decoded yet.
            const int product = 1 + round % (draftProducts - 1);
            model.setProductListOpen(true);
            QCoreApplication::processEvents();
            QMetaObject::invokeMethod(pageItem(*view, QStringLiteral("productList")), "positionViewAtIndex",
                                      Q_ARG(int, product), Q_ARG(int, 3 /* ListView.Contain */));
            (void)view->grabFramebuffer();
            const QString offerId = BenchDraft::offerId(product);
            times << clickUntilDrawn(*view, QStringLiteral("productRow:") + offerId, true, &model);
        }
        model.waitForDraftSaves();
        const double median = medianOf(times);
        std::printf("product switch with the %.0f MB draft, list click to the product drawn with its 10 pictures "
                    "(%lld switches): median %.1f ms, worst %.1f ms; goal: median within 100 ms: %s\n",
                    bytes / 1e6, qlonglong(times.size()), median, *std::max_element(times.cbegin(), times.cend()),
                    verdict(median <= 100));
    }
    return 0;
}
