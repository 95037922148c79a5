// Workbench page on the software renderer, offscreen:
//  1. frame times while a whole-set run updates the progress and stores its
//     results one shot after another (every model change is followed by one
//     full frame: polish, sync, render); goal: no frame over 50 ms;
//  2. switching to the workbench page (building it and rendering its first
//     frame) with 12 results of about 1 MB each, cold (no picture decoded yet)
//     and again; goal: under 300 ms.
#include "workbench/model/WorkbenchModel.h"
#include "workbench/view/ShotPicture.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// A PNG data URL of a noisy side × side picture (noise hardly compresses: 600 gives about 1 MB).
QString noisyPicture(int side, quint32 seed)
{
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = 0xff000000u | (random.generate() & 0x00ffffffu);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// Builds the page over the model, shows it and renders its first frame.
std::unique_ptr<QQuickWidget> buildPage(QQmlEngine &engine, WorkbenchModel &model)
{
    auto view = std::make_unique<QQuickWidget>(&engine, nullptr);
    view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    const QUrl source(QStringLiteral("qrc:/Mavelo/WorkbenchView.qml"));
    auto *component = new QQmlComponent(&engine, source, QQmlComponent::PreferSynchronous, view.get());
    QObject *root = component->createWithInitialProperties({{"m", QVariant::fromValue(&model)}});
    if (!root) {
        std::fprintf(stderr, "page failed: %s\n", qPrintable(component->errorString()));
        std::exit(1);
    }
    view->setContent(source, component, root);
    view->resize(1360, 860);
    view->show();
    (void)view->grabFramebuffer();
    return view;
}

double frame(QQuickWidget &view)
{
    QElapsedTimer timer;
    timer.start();
    QCoreApplication::processEvents();
    (void)view.grabFramebuffer();
    return timer.nsecsElapsed() / 1e6;
}

const char *verdict(bool met) { return met ? "met" : "NOT met"; }

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QQmlEngine engine;

    // The sign-in page has loaded the controls before the first switch to the workbench.
    {
        QQuickWidget signIn(&engine, nullptr);
        auto *component = new QQmlComponent(&engine, &signIn);
        component->setData("import QtQuick\nimport QtQuick.Controls.Basic\nItem { Button {} TextField {} CheckBox {} "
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
        results << noisyPicture(600, 100 + i);
    const QStringList photos{noisyPicture(600, 1), noisyPicture(600, 2), noisyPicture(600, 3)};
    std::printf("one result: %.2f MB of data URL\n", results.first().size() / 1e6);

    // 1. A whole-set run on the open page.
    {
        WorkbenchModel model;
        model.setUploaded(photos);
        model.setPlatform(QStringLiteral("tiktok"));
        auto view = buildPage(engine, model);
        // The page has been on screen a while when a run starts: its photos are shown.
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 1000)
            frame(*view);
        QList<double> frames;
        const int shots = model.mainCount();
        model.setGenerating(true);
        model.setGenProgress(0);
        frames << frame(*view);
        QMap<int, GenImage> generated;
        for (int shot = 0; shot < shots; ++shot) {
            model.setActiveShot(shot);
            frames << frame(*view);
            // The progress moves while the shot is made.
            for (int tick = 1; tick <= 8; ++tick) {
                model.setGenProgress((shot + tick / 10.0) * 100.0 / shots);
                frames << frame(*view);
            }
            generated.insert(shot, GenImage(results.at(shot % results.size())));
            model.setGenerated(generated);
            model.setCanvasMode(QStringLiteral("result"));
            model.setGenProgress((shot + 1) * 100.0 / shots);
            frames << frame(*view);
        }
        model.setGenerating(false);
        frames << frame(*view);

        if (qEnvironmentVariableIsSet("BENCH_VERBOSE")) // every frame over 30 ms
            for (qsizetype i = 0; i < frames.size(); ++i)
                if (frames[i] > 30)
                    std::printf("  frame %lld: %.1f ms\n", qlonglong(i), frames[i]);
        std::sort(frames.begin(), frames.end());
        const double worst = frames.last();
        const double median = frames.at(frames.size() / 2);
        std::printf("whole-set run (%d shots, %lld frames): median %.1f ms, worst %.1f ms; goal: no frame over 50 ms: %s\n",
                    shots, qlonglong(frames.size()), median, worst, verdict(worst <= 50));
    }

    // 2. Switching to the page with 12 results of about 1 MB each.
    {
        WorkbenchModel model;
        model.setUploaded(photos);
        QMap<int, GenImage> generated;
        for (int i = 0; i < 12; ++i)
            generated.insert(i, GenImage(results.at(i)));
        model.setGenerated(generated);
        model.setCanvasMode(QStringLiteral("result"));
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
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        std::printf("switch to the workbench with 12 results of 1 MB: worst %.1f ms; goal under 300 ms: %s\n", worst,
                    verdict(worst < 300));
    }
    return 0;
}
