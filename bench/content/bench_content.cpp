// The two picture jobs of the detail page and the videos: stacking five
// 1024 × 1365 module pictures into the long image (goal: under 150 ms), and
// letterboxing a 4000 × 3000 photo to 9:16 as a video's first frame, timed
// on an idle machine and again beside `stress-ng --cpu 8` (started here as a
// child when it is on PATH, and stopped), both printed without a goal. Each is
// timed (best and median of several runs) with the peak of resident memory it
// adds. Checked: the long image holds the five modules at its width, and the
// frame is the photo's width at 9:16.

#include "BenchHome.h"
#include "BenchMemory.h"
#include "BenchSmoke.h"
#include "SourcePicture.h"
#include "service/SignedInSession.h"
#include "workbench/detail/DetailTool.h"
#include "workbench/model/WorkbenchModel.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/prctl.h>

Q_IMPORT_QML_PLUGIN(MaveloPlugin)

using BenchMemory::resetPeak;
using BenchMemory::statusField;

namespace {

constexpr double goalMs = 150;
const int runs = BenchSmoke::pick(7, 1);
const QSize tileSize = BenchSmoke::pick(QSize(1024, 1365), QSize(256, 341));
const QSize photoSize = BenchSmoke::pick(QSize(4000, 3000), QSize(400, 300));
// A smoke run loads one processor only: the machine is shared.
const int loadWorkers = BenchSmoke::pick(8, 1);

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
                figure.medianMs, figure.peakMiB, goalMs, BenchSmoke::verdict(figure.medianMs < goalMs));
}

// A figure printed without a goal.
void print(const QString &what, const Figure &figure)
{
    std::printf("%-66s best %7.1f ms  median %7.1f ms  peak +%6.1f MiB\n", qPrintable(what), figure.bestMs,
                figure.medianMs, figure.peakMiB);
}

// A busy machine: stress-ng keeping `workers` processors busy, a child of this
// process that is stopped when the load ends (and ends with this process
// however it ends, and after ten minutes in any case).
class CpuLoad
{
public:
    // Nothing when stress-ng is not on PATH; an empty load when it did not start.
    static std::unique_ptr<CpuLoad> start(int workers)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("stress-ng"));
        if (program.isEmpty())
            return nullptr;
        auto load = std::unique_ptr<CpuLoad>(new CpuLoad);
        QProcess &stress = load->m_process;
        stress.setProcessChannelMode(QProcess::MergedChannels);
        stress.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        stress.start(
            program,
            {QStringLiteral("--cpu"), QString::number(workers), QStringLiteral("--timeout"), QStringLiteral("600s")});
        // It forks its workers once it says it dispatches them: wait for them all.
        QByteArray said;
        while (!said.contains("dispatching hogs") && stress.waitForReadyRead(30000))
            said += stress.readAll();
        const QString children = QStringLiteral("/proc/%1/task/%1/children").arg(stress.processId());
        QElapsedTimer limit;
        limit.start();
        while (said.contains("dispatching hogs") && load->workersRunning(children) < workers && limit.elapsed() < 30000)
            stress.waitForReadyRead(10);
        load->m_running = said.contains("dispatching hogs") && load->workersRunning(children) >= workers;
        return load;
    }

    ~CpuLoad() { stop(); }

    // Whether every worker was running when the load started.
    bool running() const { return m_running; }

    // Stops stress-ng and its workers; whether it has ended.
    bool stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_process.terminate();
        if (m_process.waitForFinished(30000))
            return true;
        m_process.kill();
        m_process.waitForFinished();
        return false;
    }

private:
    CpuLoad() = default;

    static int workersRunning(const QString &childrenFile)
    {
        QFile file(childrenFile);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray pids = file.readAll().simplified();
        return pids.isEmpty() ? 0 : int(pids.count(' ')) + 1;
    }

    QProcess m_process;
    bool m_running = false;
};

}

int main(int argc, char **argv)
{
    const auto home = BenchHome::useFresh();
    QGuiApplication app(argc, argv);
    SignedInSession modelSession;
    WorkbenchModel model(&modelSession);
    bool checked = true;

    for (const auto &[format, type] : {std::pair{"PNG", "png"}, std::pair{"JPG", "jpeg"}}) {
        QList<DetailTile> tiles;
        for (int i = 0; i < 5; ++i) {
            tiles << DetailTile(QStringLiteral("m%1").arg(i), QString(),
                                dataUrl(photo(tileSize.width(), tileSize.height(), i), format, type));
        }
        model.detail()->setDetailGen(tiles);
        int stacked = 0;
        const Figure compose = measure([&] { stacked = QCoro::waitFor(model.detail()->composeDetailLong()); });
        const QImage result = sourcePicture(model.detail()->detailLongImage());
        std::printf("long image %dx%d, %.1f MiB as data URL\n", result.width(), result.height(),
                    model.detail()->detailLongImage().size() * 2 / (1024.0 * 1024.0));
        // Each module takes the long image's width at its own proportions.
        const double height = 5.0 * DetailTool::detailLongWidth * tileSize.height() / tileSize.width();
        checked = BenchSmoke::check(stacked == 5 && result.width() == DetailTool::detailLongWidth
                                        && std::abs(result.height() - height) <= 1,
                                    "the long image holds the five modules at its width")
            && checked;
        report(qPrintable(QStringLiteral("composeDetailLong, five %1 tiles").arg(QLatin1String(type))), compose);
    }

    model.setShopPreset(QStringLiteral("lunebo"));
    const QString source = dataUrl(photo(photoSize.width(), photoSize.height(), 7), "JPG", "jpeg");
    const QString padding =
        QStringLiteral("padImageToAspect, %1x%2 jpeg to 9:16").arg(photoSize.width()).arg(photoSize.height());
    QString padded;
    const auto pad = [&] { padded = model.video()->padImageToAspect(source, QStringLiteral("9:16")); };
    const Figure idle = measure(pad);
    const QImage frame = sourcePicture(padded);
    std::printf("first frame %dx%d, %.1f MiB as data URL\n", frame.width(), frame.height(),
                padded.size() * 2 / (1024.0 * 1024.0));
    checked = BenchSmoke::check(frame.width() == photoSize.width()
                                    && std::abs(frame.height() - photoSize.width() * 16.0 / 9.0) <= 1,
                                "the first frame is the photo's width at 9:16")
        && checked;
    print(padding + QStringLiteral(", idle"), idle);

    const QString loaded = padding + QStringLiteral(", beside stress-ng --cpu %1").arg(loadWorkers);
    std::unique_ptr<CpuLoad> load = CpuLoad::start(loadWorkers);
    if (!load) {
        std::printf("%-66s not measured: stress-ng is not on PATH (tools/install-deps.sh installs it)\n",
                    qPrintable(loaded));
    } else {
        checked = BenchSmoke::check(load->running(), "stress-ng started its workers") && checked;
        const Figure busy = measure(pad);
        checked = BenchSmoke::check(load->stop(), "stress-ng stopped") && checked;
        checked = BenchSmoke::check(sourcePicture(padded).size() == frame.size(),
                                    "the first frame beside stress-ng is the same frame")
            && checked;
        print(loaded, busy);
    }
    return checked ? 0 : 1;
}
