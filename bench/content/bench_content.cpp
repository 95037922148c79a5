// The two picture jobs of the detail page and the videos that run on the main
// thread: stacking five 1024 × 1365 module pictures into the long image, and
// letterboxing a 4000 × 3000 photo to 9:16 as a video's first frame. Each is
// timed (best and median of several runs) with the peak of resident memory it
// adds. Goal: each under 150 ms.

#include "BenchMemory.h"
#include "SourcePicture.h"
#include "service/SignedInSession.h"
#include "workbench/model/WorkbenchModel.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(MaveloPlugin)

using BenchMemory::resetPeak;
using BenchMemory::statusField;

namespace {

constexpr double goalMs = 150;
constexpr int runs = 7;

// A photo-like picture: soft gradients, a few shapes and sensor-like noise, so
// the encoders work as hard as on a real product photo.
QImage photo(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient background(0, 0, width, height);
    background.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 60, 235));
    background.setColorAt(1, QColor::fromHsv((seed * 47 + 40) % 360, 90, 160));
    painter.fillRect(image.rect(), background);
    QRandomGenerator random(seed);
    for (int i = 0; i < 12; ++i) {
        QRadialGradient blob(random.bounded(width), random.bounded(height), width / 4.0);
        blob.setColorAt(0, QColor::fromHsv(random.bounded(360), 120, 220, 180));
        blob.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(image.rect(), blob);
    }
    painter.end();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(random.bounded(9u)) - 4;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255),
                           std::clamp(qBlue(p) + n, 0, 255));
        }
    }
    return image;
}

QString dataUrl(const QImage &image, const char *format, const char *type)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return QStringLiteral("data:image/%1;base64,").arg(QLatin1String(type)) + QString::fromLatin1(bytes.toBase64());
}

struct Figure
{
    double bestMs = 0;
    double medianMs = 0;
    double peakMiB = 0;
};

template<typename F>
Figure measure(F &&work)
{
    QList<double> times;
    double peak = 0;
    for (int i = 0; i < runs; ++i) {
        resetPeak();
        const qint64 before = statusField("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        work();
        times << timer.nsecsElapsed() / 1e6;
        peak = std::max(peak, double(statusField("VmHWM:") - before) / (1024.0 * 1024.0));
    }
    std::sort(times.begin(), times.end());
    return {times.first(), times.at(times.size() / 2), peak};
}

void report(const char *what, const Figure &figure)
{
    std::printf("%-44s best %7.1f ms  median %7.1f ms  peak +%6.1f MiB  goal < %.0f ms: %s\n", what, figure.bestMs,
                figure.medianMs, figure.peakMiB, goalMs, figure.medianMs < goalMs ? "met" : "NOT met");
}

}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    SignedInSession modelSession;
    WorkbenchModel model(&modelSession);

    for (const auto &[format, type] : {std::pair{"PNG", "png"}, std::pair{"JPG", "jpeg"}}) {
        QList<DetailTile> tiles;
        for (int i = 0; i < 5; ++i)
            tiles << DetailTile(QStringLiteral("m%1").arg(i), QString(), dataUrl(photo(1024, 1365, i), format, type));
        model.detail()->setDetailGen(tiles);
        const Figure compose = measure([&] { QCoro::waitFor(model.detail()->composeDetailLong()); });
        const QImage result = sourcePicture(model.detail()->detailLongImage());
        std::printf("long image %dx%d, %.1f MiB as data URL\n", result.width(), result.height(),
                    model.detail()->detailLongImage().size() * 2 / (1024.0 * 1024.0));
        report(qPrintable(QStringLiteral("composeDetailLong, five %1 tiles").arg(QLatin1String(type))), compose);
    }

    model.setShopPreset(QStringLiteral("lunebo"));
    const QString source = dataUrl(photo(4000, 3000, 7), "JPG", "jpeg");
    QString padded;
    const Figure pad = measure([&] { padded = model.video()->padImageToAspect(source, QStringLiteral("9:16")); });
    const QImage frame = sourcePicture(padded);
    std::printf("first frame %dx%d, %.1f MiB as data URL\n", frame.width(), frame.height(),
                padded.size() * 2 / (1024.0 * 1024.0));
    report("padImageToAspect, 4000x3000 jpeg to 9:16", pad);
    return 0;
}
