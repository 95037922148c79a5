// The main images' package export on the open workbench page (software
// renderer, offscreen): five main images of 5 MB each (noisy PNG pictures,
// held as data URLs as a run leaves them) are exported into a new folder. The
// file dialog answers at once and the desktop only notes the folder it would
// open. Printed: the longest stall of the main thread (the longest gap between
// the ticks of a 4 ms timer) from the click to the toast, and how long the
// export took. Goal: no stall over 50 ms. Checked: every export ends with its
// toast and leaves a file for each main image in the folder it names.
#include "AnsweringDialogs.h"
#include "BenchHome.h"
#include "BenchNetwork.h"
#include "BenchPage.h"
#include "BenchPictures.h"
#include "BenchSmoke.h"
#include "RecordingDesktop.h"
#include "StallTicker.h"
#include "workbench/mainimages/MainImageTool.h"
#include "workbench/model/WorkbenchModel.h"
#include "workbench/product/WorkbenchProduct.h"
#include "workbench/product/WorkbenchRecords.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(MaveloPlugin)

namespace {

const int imageCount = BenchSmoke::pick(5, 2);
const qsizetype imageBytes = BenchSmoke::pick<qsizetype>(qsizetype(5) * 1000 * 1000, 30 * 1000);

QString dataUrl(const QByteArray &png)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

}

int main(int argc, char **argv)
{
    const auto home = BenchHome::useFresh();
    QApplication app(argc, argv);
    AnsweringDialogs dialogs;
    RecordingDesktop desktop;

    std::printf("making %d main images of %.2f MB…\n", imageCount, imageBytes / 1e6);
    std::fflush(stdout);
    QMap<int, GenImage> generated;
    qsizetype total = 0;
    for (int i = 0; i < imageCount; ++i) {
        const QByteArray png = noisyPng(int(std::sqrt(double(imageBytes) / 3.0)), 900 + quint32(i));
        total += png.size();
        generated.insert(i, GenImage(dataUrl(png)));
    }

    BenchPage::SignedInWorkbench workbench;
    WorkbenchModel &model = workbench.model;
    model.product()->setProductName(QStringLiteral("宝宝游戏围栏 婴儿爬行护栏"));
    model.product()->setGenerated(generated);
    model.product()->setCanvasMode(QStringLiteral("result"));
    auto view = BenchPage::showWorkbench(workbench.engine, model);
    if (!BenchPage::runUntil([&view] { return BenchPage::picturesShown(*view); }, 120000)) {
        std::fprintf(stderr, "the main images were not shown\n");
        return 1;
    }
    BenchPage::runUntil([] { return false; }, 1000);

    double worst = 0;
    const int rounds = BenchSmoke::pick(3, 1);
    for (int round = 0; round < rounds; ++round) {
        const QString target = home->filePath(QStringLiteral("export-%1").arg(round));
        QDir().mkpath(target);
        dialogs.folderAnswers.enqueue(target);
        model.setToast(QString());
        StallTicker ticks;
        QElapsedTimer clock;
        clock.start();
        model.mainImages()->exportPackage();
        const bool done = BenchPage::runUntil([&model] { return !model.toast().isEmpty(); }, 120000);
        const double took = clock.nsecsElapsed() / 1e6;
        BenchPage::runUntil([] { return false; }, 200);
        ticks.stop();
        if (!done || !model.toast().startsWith(QStringLiteral("已导出"))) {
            std::fprintf(stderr, "the export did not end: %s\n", qPrintable(model.toast()));
            return 1;
        }
        // The folder the export opened holds a file for each main image.
        const QString written = desktop.folders.value(round);
        if (!BenchSmoke::check(written.startsWith(target) && QDir(written).entryList(QDir::Files).size() == imageCount,
                               "the export's folder holds a file for each main image"))
            return 1;
        const double ms = ticks.longestMs();
        worst = std::max(worst, ms);
        std::printf("package export %d of %d main images (%.1f MB): %s in %.0f ms; longest main-thread stall %.1f ms\n",
                    round + 1, imageCount, total / 1e6, qPrintable(model.toast()), took, ms);
    }
    std::printf("  longest main-thread stall of %d exports %.1f ms (goal: within 50 ms: %s)\n", rounds, worst,
                BenchSmoke::verdict(worst <= 50));
    model.waitForDraftSaves();
    BenchNetwork::finish();
    return 0;
}
