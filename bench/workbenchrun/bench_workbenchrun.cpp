// Whole-set runs on the open workbench page (software renderer, offscreen)
// against a stand-in image service in a process of its own:
//  1. with a seller's 210 MB draft loaded, one whole-set run of 9 shots: the
//     longest stall of the main thread, seen as the longest gap between the
//     ticks of a 4 ms timer (frames are drawn on the main thread too); every
//     shot saves the draft. Goal: no stall over 50 ms.
//  2. with 7 uploaded photos of 5 MB (and no draft), one whole-set run of 9
//     shots: the longest stall of the main thread and how many shots stalled
//     it over 50 ms. Every shot sends the reference photo and saves the
//     draft. Goal: no stall over 50 ms.
//  3. twenty whole-set runs of 5 shots, each result a 5 MB picture, with the
//     generation history on screen: resident memory after the twentieth run
//     beside after the twelfth. The history keeps the newest 12 batches, so
//     memory may grow up to the twelfth run; after it, it must stay flat.
//     Goal: within 1.05×.
// Each part runs in a fresh child process; the figures are printed by it.
// Checked: every run makes all its shots, and the history holds one batch for
// each run up to its 12. A smoke run makes the same runs (three of them in
// part 3) with small pictures and a draft of two products.
#include "BenchDraft.h"
#include "BenchMemory.h"
#include "BenchNetwork.h"
#include "BenchPage.h"
#include "BenchProcess.h"
#include "BenchSmoke.h"
#include "StandInService.h"
#include "StallTicker.h"
#include "core/Questions.h"
#include "workbench/model/WorkbenchModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

Q_IMPORT_QML_PLUGIN(MaveloPlugin)

namespace {

using BenchSmoke::verdict;

const qsizetype stallResultCharacters = BenchSmoke::pick<qsizetype>(1024 * 1024, 16 * 1024);
const qsizetype historyResultCharacters = BenchSmoke::pick<qsizetype>(5 * 1024 * 1024, 16 * 1024);
// The generation history keeps this many batches.
constexpr int historyBatches = 12;
// Memory after the last run is compared with memory after this one.
const int historyFullRun = BenchSmoke::pick(historyBatches, 2);
const int historyRuns = BenchSmoke::pick(20, 3);
// A seller's photo of 5 MB, as its data URL.
const qsizetype photoCharacters = BenchSmoke::pick<qsizetype>(qsizetype(5) * 1000 * 1000 * 4 / 3, 64 * 1024);
const int largePhotos = BenchSmoke::pick(7, 2);
const int draftProducts = BenchSmoke::pick(BenchDraft::products, 2);
const qsizetype draftPictureCharacters = BenchSmoke::pick<qsizetype>(BenchDraft::pictureCharacters, 16 * 1024);
// How long the page is left on screen before and between runs.
const int settleMs = BenchSmoke::pick(1500, 100);

// Answers every question by going on.
struct GoOn : Questions
{
    bool ask(const Request &) override { return true; }
};

// Lets the event loop run for `ms` milliseconds.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The stand-in service: answers every image request with a picture of its
// own, `characters` long as a data URL, and prints its service root.
int runService(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const qsizetype characters = argc > 3 ? QByteArray(argv[3]).toLongLong() : stallResultCharacters;
    const int count = argc > 4 ? QByteArray(argv[4]).toInt() : 60;
    StandInService service;
    if (!service.start())
        return 1;
    for (int i = 0; i < count; ++i) {
        service.scriptOnce(
            QStringLiteral("/mavelo-api/ai/image"),
            StandInService::Reply::json(200, {{"dataUrl", BenchDraft::pictureDataUrl(characters, 9000 + quint32(i))}}));
    }
    std::printf("%s\n", qPrintable(service.root()));
    std::fflush(stdout);
    return QGuiApplication::exec();
}

// A whole-set run with the main thread watched; nothing when it did not end.
struct WatchedRun
{
    double seconds = 0;
    double longestMs = 0;
    int stallsOver50 = 0;
};
std::optional<WatchedRun> watchedWholeSetRun(WorkbenchModel &model)
{
    StallTicker ticks;
    QElapsedTimer run;
    run.start();
    const bool ended = BenchPage::wholeSetRun(model);
    const double seconds = run.nsecsElapsed() / 1e9;
    ticks.stop();
    model.waitForDraftSaves();
    if (!ended)
        return std::nullopt;
    return WatchedRun{seconds, ticks.longestMs(), ticks.countOver(50)};
}

int runStall(int argc, char **argv)
{
    QApplication app(argc, argv);
    BenchPage::SignedInWorkbench workbench;
    QQmlEngine &engine = workbench.engine;
    WorkbenchModel &model = workbench.model;
    model.loadDraftFromDisk();
    model.waitForDraftSaves();
    const int products = model.productList()->count();
    if (!BenchSmoke::check(products == draftProducts, "the draft's products are loaded"))
        return 1;
    // The open product has main images: the platform change asks first.
    GoOn goOn;
    Questions::setCurrent(&goOn);
    model.setPlatform(QStringLiteral("tiktok"));
    Questions::setCurrent(nullptr);
    auto view = BenchPage::showWorkbench(engine, model);
    settle(settleMs);

    const std::optional<WatchedRun> watched = watchedWholeSetRun(model);
    if (!watched)
        return 1;
    const double seconds = watched->seconds;
    const double ms = watched->longestMs;
    std::printf("whole-set run of %d shots (%.2f MB results) with the %d-product draft loaded: %.1f s, %s\n",
                model.mainImages()->mainCount(), stallResultCharacters * 3 / 4 / 1e6, products, seconds,
                qPrintable(model.toast()));
    std::printf("  longest main-thread stall %.1f ms (goal: within 50 ms: %s)\n", ms, verdict(ms <= 50));
    BenchNetwork::finish();
    return 0;
}

int runPhotos(int argc, char **argv)
{
    QApplication app(argc, argv);
    BenchPage::SignedInWorkbench workbench;
    QQmlEngine &engine = workbench.engine;
    WorkbenchModel &model = workbench.model;
    QStringList photos;
    for (int i = 0; i < largePhotos; ++i)
        photos << BenchDraft::pictureDataUrl(photoCharacters, 500 + quint32(i));
    model.product()->setUploaded(photos);
    model.setPlatform(QStringLiteral("tiktok"));
    auto view = BenchPage::showWorkbench(engine, model);
    model.saveDraftToDisk();
    model.waitForDraftSaves();
    // The page has shown its photos for a while when the run starts.
    BenchPage::runUntil([&view] { return BenchPage::picturesShown(*view); }, 60000);
    settle(settleMs);

    const std::optional<WatchedRun> watched = watchedWholeSetRun(model);
    if (!watched)
        return 1;
    const double seconds = watched->seconds;
    const double ms = watched->longestMs;
    std::printf("whole-set run of %d shots (%.2f MB results) with %d uploaded photos of %.2f MB: %.1f s, %s\n",
                model.mainImages()->mainCount(), stallResultCharacters * 3 / 4 / 1e6, largePhotos,
                photoCharacters * 3 / 4 / 1e6, seconds, qPrintable(model.toast()));
    std::printf("  longest main-thread stall %.1f ms, %d stalls over 50 ms (goal: within 50 ms: %s)\n", ms,
                watched->stallsOver50, verdict(ms <= 50));
    BenchNetwork::finish();
    return 0;
}

int runHistory(int argc, char **argv)
{
    QApplication app(argc, argv);
    BenchPage::SignedInWorkbench workbench;
    QQmlEngine &engine = workbench.engine;
    WorkbenchModel &model = workbench.model;
    model.product()->setUploaded({BenchDraft::pictureDataUrl(draftPictureCharacters, 1),
                                  BenchDraft::pictureDataUrl(draftPictureCharacters, 2),
                                  BenchDraft::pictureDataUrl(draftPictureCharacters, 3)});
    model.mainImages()->setFilmTab(QStringLiteral("history"));
    auto view = BenchPage::showWorkbench(engine, model);
    settle(settleMs);

    QList<double> resident;
    for (int run = 1; run <= historyRuns; ++run) {
        if (!BenchPage::wholeSetRun(model))
            return 1;
        model.waitForDraftSaves();
        settle(settleMs);
        resident << BenchMemory::statusField("VmRSS:") / 1e6;
        const qsizetype batches = model.mainImages()->genHistory().size();
        const BenchMemory::Allocator heap = BenchMemory::allocator();
        std::printf("  after run %2d: %s, %lld history entries, %.0f MB resident (allocator: %.0f MB in use and "
                    "%.0f MB free in its arenas, %.0f MB mapped apart)\n",
                    run, qPrintable(model.toast()), qlonglong(batches), resident.last(), heap.inUse / 1e6,
                    heap.free / 1e6, heap.mappedApart / 1e6);
        std::fflush(stdout);
        if (!BenchSmoke::check(batches == std::min(run, historyBatches), "the history holds a batch for each run"))
            return 1;
    }
    const double full = resident.at(historyFullRun - 1);
    const double ratio = resident.last() / full;
    std::printf("resident memory after %d whole-set runs (5 results of %.2f MB): %.0f MB, after %d runs %.0f MB "
                "(the history keeps %d batches: memory may grow until it is full, and stays flat after): %.2f× "
                "(goal: within 1.05×: %s)\n",
                historyRuns, historyResultCharacters * 3 / 4 / 1e6, resident.last(), historyFullRun, full,
                historyBatches, ratio, verdict(ratio <= 1.05));
    BenchNetwork::finish();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "service")
        return runService(argc, argv);
    if (mode == "stall")
        return runStall(argc, argv);
    if (mode == "photos")
        return runPhotos(argc, argv);
    if (mode == "history")
        return runHistory(argc, argv);

    QCoreApplication app(argc, argv);
    const auto serviceArguments = [](qsizetype characters, int count) {
        return QStringList{QStringLiteral("service"), QStringLiteral("--"), QString::number(characters),
                           QString::number(count)};
    };

    bool ok = true;
    {
        QTemporaryDir home;
        QProcessEnvironment environment = BenchProcess::environmentIn(home.path());
        std::printf("writing the draft…\n");
        std::fflush(stdout);
        const qint64 bytes = BenchDraft::writeDraft(home.path() + QStringLiteral("/data/映岚AI/workbench-draft.json"),
                                                    draftProducts, draftPictureCharacters);
        if (!BenchSmoke::check(bytes > 0, "the draft is written"))
            return 1;
        std::printf("draft: %.1f MB, %d products of %d photos and %d results\n", bytes / 1e6, draftProducts,
                    BenchDraft::photosEach, BenchDraft::resultsEach);
        std::fflush(stdout);
        auto service = BenchProcess::startService(serviceArguments(stallResultCharacters, 20), environment);
        ok = service && BenchProcess::runChild({QStringLiteral("stall")}, environment) && ok;
    }
    {
        QTemporaryDir home;
        QProcessEnvironment environment = BenchProcess::environmentIn(home.path());
        auto service = BenchProcess::startService(serviceArguments(stallResultCharacters, 20), environment);
        ok = service && BenchProcess::runChild({QStringLiteral("photos")}, environment) && ok;
    }
    {
        QTemporaryDir home;
        QProcessEnvironment environment = BenchProcess::environmentIn(home.path());
        auto service =
            BenchProcess::startService(serviceArguments(historyResultCharacters, historyRuns * 5 + 5), environment);
        ok = service && BenchProcess::runChild({QStringLiteral("history")}, environment) && ok;
    }
    return ok ? 0 : 1;
}
