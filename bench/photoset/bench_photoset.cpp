// A whole set of main images with a seller's phone photos beside the same set
// with small photos, on the open workbench page (software renderer,
// offscreen), against the stand-in service in a process of its own, as
// ./run.sh runs it: the fake service reads every request, parses its body and
// draws the picture it answers.
//
// Three noisy 12-megapixel JPEGs of some 4 to 8 MB each (a phone's photos)
// are uploaded, and a five-shot set is run; then three small JPEGs, and the
// same set; alternated for a few rounds in one process. Every request carries
// the reference photo twice ("referenceImage" and "referenceImages") and,
// from the second shot on, the set's first image, some 20 MB of JSON with
// the phone's photos. Printed: each set's time, the medians, their ratio
// (goal: within 2×) and the longest main-thread stall during the sets with
// the phone's photos (goal: within 50 ms).
//
// Checked: every set makes all its shots. The smoke run makes one round with
// photos of a few kilobytes and judges nothing.
#include "BenchNetwork.h"
#include "BenchPage.h"
#include "BenchProcess.h"
#include "BenchSmoke.h"
#include "FakeService.h"
#include "StandInService.h"
#include "StallTicker.h"
#include "workbench/model/WorkbenchModel.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

Q_IMPORT_QML_PLUGIN(MaveloPlugin)

namespace {

using BenchSmoke::verdict;

constexpr int photoCount = 3;
// A phone's photo: 4000 × 3000; the small ones: what a collected product's
// photo is, 800 × 600.
const QSize phoneSize = BenchSmoke::pick(QSize(4000, 3000), QSize(160, 120));
const QSize smallSize = BenchSmoke::pick(QSize(800, 600), QSize(40, 30));
const int rounds = BenchSmoke::pick(3, 1);
// How long the page is left on screen before each set.
const int settleMs = BenchSmoke::pick(1000, 100);

// A photo as a phone takes it: a soft gradient under sensor noise, as JPEG.
// Noise JPEG cannot shrink, so a 12-megapixel one comes out at some 4 to 8 MB.
QByteArray noisyJpeg(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const quint32 noise = random.generate();
            const int r = std::clamp(int(x * 200 / size.width()) + int(noise & 0x3f) - 32, 0, 255);
            const int g = std::clamp(int(y * 200 / size.height()) + int((noise >> 8) & 0x3f) - 32, 0, 255);
            const int b = std::clamp(120 + int((noise >> 16) & 0x3f) - 32, 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return jpeg;
}

QStringList jpegDataUrls(const QString &folder, const QString &prefix)
{
    QStringList urls;
    for (int i = 0; i < photoCount; ++i) {
        QFile file(QStringLiteral("%1/%2-%3.jpg").arg(folder, prefix).arg(i + 1));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        urls << QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(file.readAll().toBase64());
    }
    return urls;
}

// The stand-in service as ./run.sh starts it, the fake answering; the demo
// seller signed in on it. Prints its service root, then the session's token.
int runService(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    StandInService service;
    service.setKeepRequests(false);
    if (!service.start())
        return 1;
    StandInService::Request signIn;
    signIn.method = "POST";
    signIn.path = "/mavelo-api/auth/login/password";
    signIn.body = QJsonDocument(QJsonObject{{"phone", QString::fromLatin1(FakeService::demoPhone)},
                                            {"password", QString::fromLatin1(FakeService::demoPassword)}})
                      .toJson(QJsonDocument::Compact);
    const std::optional<StandInService::Reply> signedIn = service.fake().answer(signIn);
    const QString token = signedIn ? QJsonDocument::fromJson(signedIn->body)["token"].toString() : QString();
    if (token.isEmpty())
        return 1;
    std::printf("%s\n%s\n", qPrintable(service.root()), qPrintable(token));
    std::fflush(stdout);
    return QGuiApplication::exec();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

int runSets(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QStringList phone = jpegDataUrls(folder, QStringLiteral("phone"));
    const QStringList small = jpegDataUrls(folder, QStringLiteral("small"));
    if (!BenchSmoke::check(phone.size() == photoCount && small.size() == photoCount, "the photos are read"))
        return 1;

    BenchPage::SignedInWorkbench workbench(qEnvironmentVariable("MAVELO_BENCH_TOKEN"));
    WorkbenchModel &model = workbench.model;
    auto view = BenchPage::showWorkbench(workbench.engine, model);

    QList<double> phoneSeconds;
    QList<double> smallSeconds;
    double longestMs = 0;
    int stallsOver50 = 0;
    for (int round = 1; round <= rounds; ++round) {
        for (const bool phonePhotos : {false, true}) {
            model.product()->setUploaded(phonePhotos ? phone : small);
            BenchPage::runUntil([&view] { return BenchPage::picturesShown(*view); }, 120000);
            BenchPage::runUntil([] { return false; }, settleMs);
            std::optional<StallTicker> ticks;
            if (phonePhotos)
                ticks.emplace();
            QElapsedTimer timer;
            timer.start();
            const bool made = BenchPage::wholeSetRun(model);
            const double seconds = timer.nsecsElapsed() / 1e9;
            if (ticks) {
                ticks->stop();
                longestMs = std::max(longestMs, ticks->longestMs());
                stallsOver50 += ticks->countOver(50);
            }
            model.waitForDraftSaves();
            if (!made)
                return 1;
            (phonePhotos ? phoneSeconds : smallSeconds) << seconds;
            std::printf("  round %d, %s: %.2f s\n", round, phonePhotos ? "phone photos" : "small photos", seconds);
            std::fflush(stdout);
        }
    }

    const double phoneMedian = median(phoneSeconds);
    const double smallMedian = median(smallSeconds);
    const double ratio = phoneMedian / smallMedian;
    std::printf("whole set of %d main images with %d photos of %d×%d (%.1f MB as data URLs): %.2f s (median of %d)\n",
                model.mainImages()->mainCount(), photoCount, phoneSize.width(), phoneSize.height(),
                phone.join(QString()).size() / 1e6, phoneMedian, rounds);
    std::printf("the same set with %d photos of %d×%d (%.2f MB as data URLs): %.2f s (median of %d)\n", photoCount,
                smallSize.width(), smallSize.height(), small.join(QString()).size() / 1e6, smallMedian, rounds);
    std::printf("  phone photos / small photos: %.2f× (goal: within 2×: %s)\n", ratio, verdict(ratio <= 2));
    std::printf("  longest main-thread stall with the phone photos %.1f ms, %d stalls over 50 ms "
                "(goal: within 50 ms: %s)\n",
                longestMs, stallsOver50, verdict(longestMs <= 50));
    BenchNetwork::finish();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "service")
        return runService(argc, argv);
    if (mode == "sets" && argc > 2)
        return runSets(argc, argv);

    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    const QString photos = home.path() + QStringLiteral("/photos");
    QDir().mkpath(photos);
    qint64 phoneBytes = 0;
    for (int i = 0; i < photoCount; ++i) {
        const QByteArray phone = noisyJpeg(phoneSize, 100 + quint32(i));
        const QByteArray small = noisyJpeg(smallSize, 200 + quint32(i));
        phoneBytes += phone.size();
        QFile phoneFile(QStringLiteral("%1/phone-%2.jpg").arg(photos).arg(i + 1));
        QFile smallFile(QStringLiteral("%1/small-%2.jpg").arg(photos).arg(i + 1));
        if (!phoneFile.open(QIODevice::WriteOnly) || phoneFile.write(phone) != phone.size()
            || !smallFile.open(QIODevice::WriteOnly) || smallFile.write(small) != small.size())
            return 1;
    }
    std::printf("%d phone photos of %d×%d: %.1f MB of JPEG\n", photoCount, phoneSize.width(), phoneSize.height(),
                phoneBytes / 1e6);
    std::fflush(stdout);

    QProcessEnvironment environment = BenchProcess::environmentIn(home.path());
    auto service = BenchProcess::startService({QStringLiteral("service")}, environment);
    if (!BenchSmoke::check(service != nullptr, "the stand-in service started"))
        return 1;
    while (!service->canReadLine() && service->waitForReadyRead(120000)) { }
    environment.insert(QStringLiteral("MAVELO_BENCH_TOKEN"), QString::fromUtf8(service->readLine().trimmed()));
    return BenchProcess::runChild({QStringLiteral("sets"), photos}, environment) ? 0 : 1;
}
