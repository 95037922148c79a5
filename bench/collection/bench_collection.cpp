// A product-link collection of large photos on the open workbench page
// (software renderer, offscreen): the stand-in service, in a process of its
// own, collects a product naming 12 photos of 29 MB each (noisy PNG pictures,
// each just under the largest photo the client downloads) and serves them
// under /files/. The client downloads them one after the other, checks each,
// and applies the product: the longest stall of its main thread (the longest
// gap between the ticks of a 4 ms timer) from the click to the photos drawn,
// and how long that took. Goal: no stall over 50 ms. Checked: the product
// comes with every photo, drawn. A smoke run collects 2 photos of 100 kB.
//
// The bench measures the page, not the machine's speed: beside a heavy load
// the downloads take minutes, so the collection's bound for its photos and
// each photo's deadline are stretched to the bench's own wait (a photo the
// client gave up on for time would only make a product of fewer photos, and
// the stall of another collection than the one meant).
#include "BenchPage.h"
#include "BenchNetwork.h"
#include "BenchPictures.h"
#include "BenchProcess.h"
#include "BenchSmoke.h"
#include "StallTicker.h"
#include "StandInService.h"
#include "workbench/model/WorkbenchModel.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <chrono>
#include <cmath>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(MaveloPlugin)

namespace {

const int photoCount = BenchSmoke::pick(12, 2);
const qsizetype photoBytes = BenchSmoke::pick<qsizetype>(qsizetype(29) * 1000 * 1000, 100 * 1000);
// How long the bench waits for the collection to end.
constexpr int collectionWaitMs = 600000;

// A noisy RGB PNG of about `bytes`, stored without compression.
QByteArray noisyPngOfSize(qsizetype bytes, quint32 seed)
{
    return noisyPng(int(std::sqrt(double(bytes) / 3.0)), seed);
}

int runService(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    StandInService service;
    if (!service.start())
        return 1;
    QJsonArray images;
    for (int i = 0; i < photoCount; ++i) {
        const QString path = QStringLiteral("/files/large-photo-%1.png").arg(i);
        const QByteArray png = noisyPngOfSize(photoBytes, 700 + quint32(i));
        service.script(path, StandInService::Reply::file(png, "image/png"));
        images.append(service.url(path));
    }
    service.scriptApi(QStringLiteral("/collect/product-link"),
                      StandInService::Reply::json(
                          200,
                          {{"product",
                            QJsonObject{{"title", "大图商品 宝宝游戏围栏"},
                                        {"images", images},
                                        {"brief", QJsonObject{{"copy", QJsonObject{{"title", "大图商品"}}}}}}}}));
    std::printf("%s\n", qPrintable(service.root()));
    std::fflush(stdout);
    return QGuiApplication::exec();
}

int runCollect(int argc, char **argv)
{
    QApplication app(argc, argv);
    BenchPage::SignedInWorkbench workbench;
    QQmlEngine &engine = workbench.engine;
    WorkbenchModel &model = workbench.model;
    auto view = BenchPage::showWorkbench(engine, model);
    BenchPage::runUntil([] { return false; }, 1000);

    model.setCollectionPhotosBound(std::chrono::milliseconds(collectionWaitMs));
    model.setLinkInput(QStringLiteral("https://detail.1688.com/offer/large-photos.html"));
    StallTicker ticks;
    QElapsedTimer clock;
    clock.start();
    model.collect();
    const bool collected = BenchPage::runUntil([&model] { return !model.collecting(); }, collectionWaitMs);
    const double downloaded = clock.nsecsElapsed() / 1e9;
    const bool shown = collected && BenchPage::runUntil([&view] { return BenchPage::picturesShown(*view); }, 120000);
    const double drawn = clock.nsecsElapsed() / 1e9;
    // A few more frames once they are there.
    BenchPage::runUntil([] { return false; }, 300);
    ticks.stop();
    model.waitForDraftSaves();
    if (!shown) {
        std::fprintf(stderr, "the collection did not end with its photos shown: %s\n", qPrintable(model.toast()));
        return 1;
    }
    if (!BenchSmoke::check(model.product()->photos().size() == photoCount, "the product comes with every photo")) {
        std::fprintf(stderr, "%lld of %d photos after %.1f s: %s\n", qlonglong(model.product()->photos().size()),
                     photoCount, downloaded, qPrintable(model.toast()));
        return 1;
    }
    const double ms = ticks.longestMs();
    std::printf("collection of %d photos of %.1f MB: %s; collected in %.1f s, photos drawn at %.1f s\n", photoCount,
                photoBytes / 1e6, qPrintable(model.toast()), downloaded, drawn);
    std::printf("  longest main-thread stall %.1f ms, %d stalls over 50 ms (goal: within 50 ms: %s)\n", ms,
                ticks.countOver(50), BenchSmoke::verdict(ms <= 50));
    BenchNetwork::finish();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "service")
        return runService(argc, argv);
    if (mode == "collect")
        return runCollect(argc, argv);

    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    QProcessEnvironment environment = BenchProcess::environmentIn(home.path());
    // Each photo's download deadline (30 s) stretched as far as the scale
    // goes: beside a load a 29 MB photo from the stand-in can take longer.
    environment.insert(QStringLiteral("MAVELO_SERVICE_DEADLINE_SCALE"), QStringLiteral("20"));
    std::printf("making %d photos of %.1f MB…\n", photoCount, photoBytes / 1e6);
    std::fflush(stdout);
    auto service = BenchProcess::startService({QStringLiteral("service")}, environment);
    const bool ok = service && BenchProcess::runChild({QStringLiteral("collect")}, environment);
    return ok ? 0 : 1;
}
