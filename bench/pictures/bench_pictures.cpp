// Pictures arriving while the workbench page is on screen (offscreen, software
// renderer): the window's longest stall (the longest the main thread goes
// without serving a timer that ticks every 4 ms) and the peak of resident
// memory above what the process held before, for
//  1. a detail set whose first module comes back as a 10 × 8000 strip, shown
//     on the detail tool until its long image is there;
//  2. the SKU tool with 24 SKU pictures, each a link to a 5500 × 5500 PNG,
//     until every one is shown;
//  3. the detail tool showing 11 collected detail images of 64 × 64.
// Goal: no stall over 100 ms. Checked: each part ends with its pictures there.
// A smoke run makes each with pictures a tenth of the size (3 SKU links).

#include "BenchHome.h"
#include "BenchMemory.h"
#include "BenchNetwork.h"
#include "BenchPage.h"
#include "BenchSmoke.h"
#include "StallTicker.h"
#include "StandInService.h"
#include "service/AuthStore.h"
#include "service/SignedInSession.h"
#include "workbench/model/WorkbenchModel.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr double goalMs = 100;
const int stripHeight = BenchSmoke::pick(8000, 800);
const QSize moduleSize = BenchSmoke::pick(QSize(1024, 1365), QSize(256, 341));
const int skuLinks = BenchSmoke::pick(24, 3);
const int skuSide = BenchSmoke::pick(5500, 550);

QByteArray png(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, width, height / 3), colour.darker(130));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString dataUrl(const QByteArray &bytes)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// The pictures of the page (ShotPicture items) whose source passes `which`.
QList<QQuickItem *> pictures(QQuickItem *from, const std::function<bool(const QString &)> &which)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : from->childItems()) {
        if (child->inherits("ShotPicture") && child->isVisible() && which(child->property("src").toString()))
            found << child;
        found << pictures(child, which);
    }
    return found;
}

struct Figure
{
    double stallMs = 0;
    double peakMiB = 0;
    double seconds = 0;
    bool done = false;
};

// Runs the event loop until `done` holds (or `limitMs` passes), timing the
// gaps between the ticks of a 4 ms timer and reading the peak memory.
template<typename Start>
Figure measure(Start &&start, const std::function<bool()> &done, int limitMs)
{
    BenchMemory::resetPeak();
    const qint64 before = BenchMemory::statusField("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    StallTicker ticker;
    start();
    Figure figure;
    while (!(figure.done = done()) && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // A few more frames once it is there.
    const qint64 settled = clock.elapsed();
    while (clock.elapsed() < settled + 300)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    figure.stallMs = ticker.longestMs();
    figure.peakMiB = double(BenchMemory::statusField("VmHWM:") - before) / (1024.0 * 1024.0);
    figure.seconds = settled / 1000.0;
    return figure;
}

// Prints the figure; whether the part was done.
bool report(const QString &what, const Figure &figure)
{
    std::printf("%-52s %s in %6.2f s  longest stall %8.1f ms  peak +%7.1f MiB  goal stall < %.0f ms: %s\n",
                qPrintable(what), figure.done ? "done" : "NOT done", figure.seconds, figure.stallMs, figure.peakMiB,
                goalMs, BenchSmoke::verdict(figure.done && figure.stallMs < goalMs));
    return BenchSmoke::check(figure.done, qPrintable(what));
}

} // namespace

int main(int argc, char **argv)
{
    const auto home = BenchHome::useFresh();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QQmlEngine engine;
    // `bench_pictures 3` runs the third part alone (to profile it).
    const int only = argc > 1 ? QByteArray(argv[1]).toInt() : 0;
    const auto chosen = [only](int part) { return only == 0 || only == part; };

    StandInService service;
    if (!service.startAsServiceRoot()) {
        std::fprintf(stderr, "stand-in service did not start\n");
        return 1;
    }
    service.setFakeServiceEnabled(false);
    AuthStore().write(QStringLiteral("T"), QStringLiteral("2099-01-01T00:00:00Z"));
    const QString photo = dataUrl(png(600, 800, QColor(200, 170, 140)));
    bool done = true;

    // 1. A detail set with a thin strip for its first module.
    if (chosen(1)) {
        SignedInSession modelSession;
        WorkbenchModel model(&modelSession);
        model.product()->setUploaded({photo});
        model.showTool(QStringLiteral("detail"));
        service.scriptApi(QStringLiteral("/ai/text"), StandInService::Reply::json(500, {}));
        const QByteArray strip = png(10, stripHeight, QColor(90, 120, 200));
        service.scriptOnce(QStringLiteral("/mavelo-api/ai/image"),
                           StandInService::Reply::json(200, {{"dataUrl", dataUrl(strip)}}));
        service.script(
            QStringLiteral("/mavelo-api/ai/image"),
            StandInService::Reply::json(
                200, {{"dataUrl", dataUrl(png(moduleSize.width(), moduleSize.height(), QColor(230, 140, 90)))}}));
        auto view = BenchPage::showWorkbench(engine, model);
        std::printf("strip module: %lld bytes of PNG\n", qlonglong(strip.size()));
        const Figure figure =
            measure([&] { model.detail()->generateDetailSet(); },
                    [&] { return !model.runs()->generating() && !model.detail()->detailGen().isEmpty(); }, 120000);
        std::printf("  %s\n", qPrintable(model.toast()));
        done = report(QStringLiteral("1. detail set, first module a 10x%1 strip").arg(stripHeight), figure) && done;
    }

    // 2. 24 SKU pictures linked to a 5500 × 5500 PNG.
    if (chosen(2)) {
        service.script(QStringLiteral("/files/big.png"),
                       StandInService::Reply::file(png(skuSide, skuSide, QColor(120, 180, 120)), "image/png"));
        SignedInSession modelSession;
        WorkbenchModel model(&modelSession);
        model.product()->setUploaded({photo});
        model.showTool(QStringLiteral("sku"));
        auto view = BenchPage::showWorkbench(engine, model);
        const auto links = [](const QString &src) { return src.startsWith(QLatin1String("http")); };
        const Figure figure = measure(
            [&] {
                QStringList skus;
                for (int i = 0; i < skuLinks; ++i)
                    skus << service.url(QStringLiteral("/files/big.png?sku=%1").arg(i));
                model.sku()->setSkuList(skus);
                model.sku()->selectSku(skus.first());
            },
            [&] {
                const QList<QQuickItem *> shown = pictures(view->rootObject(), links);
                return !shown.isEmpty() && std::all_of(shown.cbegin(), shown.cend(), [](QQuickItem *item) {
                    return item->property("hasPicture").toBool();
                });
            },
            120000);
        done =
            report(QStringLiteral("2. SKU tool, %1 links to a %2x%2 PNG").arg(skuLinks).arg(skuSide), figure) && done;
    }

    // 3. The detail tool showing 11 collected detail images of 64 × 64.
    if (chosen(3)) {
        QStringList sources;
        for (int i = 0; i < 11; ++i)
            sources << dataUrl(png(64, 64, QColor::fromHsv(i * 30, 160, 200)));
        SignedInSession modelSession;
        WorkbenchModel model(&modelSession);
        model.product()->setUploaded({photo});
        model.detail()->setSourceDetailImages(sources);
        model.detail()->setDetailViewMode(QStringLiteral("material"));
        model.showTool(QStringLiteral("detail"));
        std::unique_ptr<QQuickWidget> view;
        const auto data = [](const QString &src) { return src.startsWith(QLatin1String("data:image")); };
        const Figure figure = measure([&] { view = BenchPage::showWorkbench(engine, model); },
                                      [&] {
                                          const QList<QQuickItem *> shown = pictures(view->rootObject(), data);
                                          int ready = 0;
                                          for (QQuickItem *item : shown)
                                              ready += item->property("hasPicture").toBool() ? 1 : 0;
                                          return ready >= 11;
                                      },
                                      60000);
        done = report(QStringLiteral("3. detail tool, 11 collected images of 64x64"), figure) && done;
    }
    BenchNetwork::finish();
    return done ? 0 : 1;
}
