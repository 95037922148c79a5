// Start-up of the client: time from process start to the first frame of the
// sign-in page, and the resident memory then, beside
//  - the same launch with a seller's 210 MB draft in the client folder (the
//    first frame must not wait for it; the resident memory once the draft is
//    in is compared with the draft's size);
//  - the honest floor: a page that imports the Qt Quick modules the sign-in
//    page imports and shows one line of its Chinese text in its font;
//  - a bare QQuickWidget window of the same size, and one showing a line of
//    Chinese in the sign-in font.
// Each side runs as a fresh child process, several rounds, the order turned
// round every other round; the medians are printed with their ratios.
// Checked: every child draws its first frame, and the client reads the draft.
// A smoke run makes one round, with a draft of two small products.
#include "BenchDraft.h"
#include "BenchSmoke.h"
#include "app/AppDelegate.h"
#include "app/MaveloAIApplication.h"
#include "workbench/model/WorkbenchModel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

Q_IMPORT_QML_PLUGIN(MaveloPlugin)

namespace {

const int rounds = BenchSmoke::pick(15, 1);

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The monotonic clock in nanoseconds, the same in every process.
qint64 monotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Prints the moment `page` has rendered its first frame (the monotonic clock)
// and the memory then, then `then`
// (by default: end the process at once; the measurement is taken, tearing
// down is not measured).
void reportFirstFrame(
    QQuickWidget *page, std::function<void()> then = [] { std::_Exit(0); })
{
    auto reported = std::make_shared<bool>(false);
    QObject::connect(
        page->quickWindow(), &QQuickWindow::afterRendering, page,
        [reported, then] {
            if (std::exchange(*reported, true))
                return;
            const qint64 at = monotonicNs();
            std::printf("frame %ld %lld\n", residentKiB(), static_cast<long long>(at));
            std::fflush(stdout);
            then();
        },
        Qt::QueuedConnection);
}

// Whether the draft is still on its way: the workbench model not made yet
// (the launch finishes after the first frame) or still reading it.
bool draftLoading(const WorkbenchModel *model)
{
    if (!model)
        return true;
    const QVariant loading = model->property("draftLoading");
    return loading.isValid() && loading.toBool();
}

// After the first frame the client also reports its resident memory once the
// draft is in: "loaded <KiB>".
// Last, "parts <ms> <ms> <ms> <ms>": from main() on, the time to the
// application object, the launch steps up to the sign-in page built (the
// application delegate's applicationDidFinishLaunching), the first frame
// drawn, and the rest of the launch, which follows the first frame (the
// prompt engine and its smoke check, the workbench model, the menus' items).
int runClient(int argc, char **argv)
{
    QElapsedTimer clock;
    clock.start();
    std::vector<double> marks;
    const auto mark = [&] { marks.push_back(clock.nsecsElapsed() / 1e6); };
    MaveloAIApplication app(argc, argv);
    mark();
    AppDelegate *delegate = MaveloAIApplication::delegate();
    delegate->attachTo(&app);
    double launchFinished = -1;
    QObject::connect(delegate, &AppDelegate::launchCompleted, delegate,
                     [&] { launchFinished = clock.nsecsElapsed() / 1e6; });
    QObject::connect(
        delegate, &AppDelegate::pageShown, delegate,
        [delegate, &marks, mark, &launchFinished] {
            reportFirstFrame(delegate->currentPage(), [delegate, &marks, mark, &launchFinished] {
                mark();
                auto *poll = new QTimer(delegate);
                const auto check = [delegate, poll, &marks, &launchFinished] {
                    if (launchFinished < 0 || draftLoading(delegate->workbenchModel()))
                        return;
                    poll->stop();
                    std::printf("loaded %ld\n", residentKiB());
                    std::printf("parts %.1f %.1f %.1f %.1f\n", marks[0], marks[1] - marks[0], marks[2] - marks[1],
                                launchFinished - marks[2]);
                    std::fflush(stdout);
                    std::_Exit(0);
                };
                QObject::connect(poll, &QTimer::timeout, delegate, check);
                poll->start(5);
                check();
            });
        },
        Qt::SingleShotConnection);
    delegate->applicationDidFinishLaunching();
    mark();
    return QApplication::exec();
}

// The honest floor of the sign-in page: the Qt Quick modules it imports
// (Qt Quick, the Basic controls, the layouts), a real control showing one
// line of its Chinese text in its font, at its size.
int runFloor(int argc, char **argv)
{
    QApplication app(argc, argv);
    QQmlEngine engine;
    QQuickWidget page(&engine, nullptr);
    page.setResizeMode(QQuickWidget::SizeRootObjectToView);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Controls.Basic\nimport QtQuick.Layouts\n"
                      "Rectangle { color: \"white\"\n"
                      "  ColumnLayout { anchors.centerIn: parent\n"
                      "    Label { font.family: \"Noto Sans CJK SC\"; font.pixelSize: 22;"
                      " text: \"国内上新、跨境铺货 一套图文快速开卖\" } } }",
                      QUrl());
    page.setContent(QUrl(), &component, component.create());
    page.resize(960, 680);
    reportFirstFrame(&page);
    page.show();
    return QApplication::exec();
}

// A bare window: a white page, or with `cjk` one line of Chinese in the
// sign-in page's font, so the share of font loading in the gap shows.
int runBare(int argc, char **argv, bool cjk)
{
    QApplication app(argc, argv);
    QQmlEngine engine;
    QQuickWidget page(&engine, nullptr);
    page.setResizeMode(QQuickWidget::SizeRootObjectToView);
    QQmlComponent component(&engine);
    component.setData(cjk ? "import QtQuick\nRectangle { color: \"white\"\n"
                            "  Text { anchors.centerIn: parent; font.family: \"Noto Sans CJK SC\"; font.pixelSize: 22;"
                            " text: \"映岚AI 电商视觉工作台\" } }"
                          : "import QtQuick\nRectangle { color: \"white\" }",
                      QUrl());
    page.setContent(QUrl(), &component, component.create());
    page.resize(960, 680);
    reportFirstFrame(&page);
    page.show();
    return QApplication::exec();
}

struct Sample
{
    double ms = -1;
    long kib = -1;
    long loadedKib = -1;
    std::vector<double> parts;
};

Sample measure(const QString &mode, const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    // A smoke run shows what went wrong in a child (a sanitizer's report).
    if (BenchSmoke::on()) {
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    } else {
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setStandardErrorFile(QProcess::nullDevice());
    }
    // From the moment the child is started to the moment it saw its first
    // frame drawn, both on the monotonic clock: how soon this process reads
    // the child's line (it may wait for a processor) is no part of it.
    const qint64 startedAt = monotonicNs();
    child.start(QCoreApplication::applicationFilePath(), {mode});
    while (!child.canReadLine() && child.waitForReadyRead(60000)) { }
    const QByteArray line = child.readLine().trimmed();
    child.waitForFinished(120000);
    const QList<QByteArray> frame = line.split(' ');
    if (frame.size() != 3 || frame[0] != "frame")
        return {-1, -1, -1, {}};
    const double ms = double(frame[2].toLongLong() - startedAt) / 1e6;
    const QByteArray loaded = child.readLine().trimmed();
    Sample sample{ms, frame[1].toLong(), loaded.startsWith("loaded ") ? loaded.mid(7).toLong() : -1, {}};
    const QByteArray parts = child.readLine().trimmed();
    if (parts.startsWith("parts ")) {
        for (const QByteArray &part : parts.mid(6).split(' '))
            sample.parts.push_back(part.toDouble());
    }
    return sample;
}

QProcessEnvironment withHome(QProcessEnvironment environment, const QString &home)
{
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    return environment;
}

using BenchSmoke::verdict;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "client") == 0)
        return runClient(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "bare") == 0)
        return runBare(argc, argv, false);
    if (argc > 1 && qstrcmp(argv[1], "bare-cjk") == 0)
        return runBare(argc, argv, true);
    if (argc > 1 && qstrcmp(argv[1], "floor") == 0)
        return runFloor(argc, argv);

    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    QTemporaryDir draftHome;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The first-run notice would open a dialog over the page.
    for (const QTemporaryDir *dir : {&home, &draftHome}) {
        QDir().mkpath(dir->path() + QStringLiteral("/config/mavelo"));
        QFile settings(dir->path() + QStringLiteral("/config/mavelo/mavelo-ai.conf"));
        if (settings.open(QIODevice::WriteOnly))
            settings.write("[General]\nmavelo.didShowFirstRunNotice.v1=true\n");
    }
    const QProcessEnvironment plain = withHome(environment, home.path());
    const QProcessEnvironment withDraft = withHome(environment, draftHome.path());
    std::printf("writing the draft…\n");
    std::fflush(stdout);
    const qint64 draftBytes =
        BenchDraft::writeDraft(draftHome.path() + QStringLiteral("/data/映岚AI/workbench-draft.json"),
                               BenchSmoke::pick(BenchDraft::products, 2),
                               BenchSmoke::pick<qsizetype>(BenchDraft::pictureCharacters, 16 * 1024));
    if (draftBytes <= 0) {
        std::fprintf(stderr, "cannot write the draft\n");
        return 1;
    }

    std::vector<double> clientMs, draftMs, floorMs, bareMs, cjkMs;
    std::vector<double> clientKiB, draftKiB, floorKiB, bareKiB, cjkKiB, clientLoadedKiB, draftLoadedKiB;
    std::vector<double> clientParts[4];
    for (int round = 0; round < rounds; ++round) {
        // Every other round runs the five in the opposite order, so that no
        // side always follows the same one (a draft just read, a machine
        // just woken).
        Sample client, draft, floor, bare, cjk;
        const std::vector<std::function<void()>> sides{
            [&] { client = measure(QStringLiteral("client"), plain); },
            [&] { draft = measure(QStringLiteral("client"), withDraft); },
            [&] { floor = measure(QStringLiteral("floor"), plain); },
            [&] { bare = measure(QStringLiteral("bare"), plain); },
            [&] { cjk = measure(QStringLiteral("bare-cjk"), plain); },
        };
        if (round % 2 == 0)
            std::for_each(sides.begin(), sides.end(), [](const auto &side) { side(); });
        else
            std::for_each(sides.rbegin(), sides.rend(), [](const auto &side) { side(); });
        if (client.ms < 0 || draft.ms < 0 || floor.ms < 0 || bare.ms < 0 || cjk.ms < 0 || client.loadedKib < 0
            || draft.loadedKib < 0) {
            std::fprintf(stderr, "a child process did not report its first frame\n");
            return 1;
        }
        clientMs.push_back(client.ms);
        draftMs.push_back(draft.ms);
        floorMs.push_back(floor.ms);
        bareMs.push_back(bare.ms);
        cjkMs.push_back(cjk.ms);
        clientKiB.push_back(double(client.kib));
        draftKiB.push_back(double(draft.kib));
        floorKiB.push_back(double(floor.kib));
        bareKiB.push_back(double(bare.kib));
        cjkKiB.push_back(double(cjk.kib));
        clientLoadedKiB.push_back(double(client.loadedKib));
        for (size_t i = 0; i < client.parts.size() && i < 4; ++i)
            clientParts[i].push_back(client.parts[i]);
        draftLoadedKiB.push_back(double(draft.loadedKib));
    }
    const double clientTime = median(clientMs), draftTime = median(draftMs), floorTime = median(floorMs),
                 bareTime = median(bareMs), cjkTime = median(cjkMs);
    const double clientMem = median(clientKiB), draftMem = median(draftKiB), floorMem = median(floorKiB),
                 bareMem = median(bareKiB), cjkMem = median(cjkKiB);
    const auto spread = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return QStringLiteral("%1–%2").arg(values.front(), 0, 'f', 0).arg(values.back(), 0, 'f', 0).toStdString();
    };
    std::printf("start-up to first frame of the sign-in page (median of %d, spread in ms)\n", rounds);
    std::printf("  client               %8.1f ms  %8.0f KiB resident  (%s)\n", clientTime, clientMem,
                spread(clientMs).c_str());
    std::printf("  client, %3.0f MB draft %8.1f ms  %8.0f KiB resident  (%s)\n", draftBytes / 1e6, draftTime, draftMem,
                spread(draftMs).c_str());
    std::printf("  honest floor         %8.1f ms  %8.0f KiB resident  (%s)\n", floorTime, floorMem,
                spread(floorMs).c_str());
    std::printf("  bare window          %8.1f ms  %8.0f KiB resident\n", bareTime, bareMem);
    std::printf("  bare window, CJK line %7.1f ms  %8.0f KiB resident\n", cjkTime, cjkMem);

    const double draftRatio = draftTime / clientTime;
    std::printf("  with the draft / without %6.2f×     %6.2f×   (goal: time within 1.15×: %s)\n", draftRatio,
                draftMem / clientMem, verdict(draftRatio <= 1.15));
    const double floorRatio = clientTime / floorTime;
    std::printf("  client / honest floor    %6.2f×     %6.2f×   (goal: time within 1.3×: %s)\n", floorRatio,
                clientMem / floorMem, verdict(floorRatio <= 1.3));
    const double ratio = clientTime / bareTime;
    std::printf("  client / bare            %6.2f×     %6.2f×   (goal: time within 1.5×: %s)\n", ratio,
                clientMem / bareMem, verdict(ratio <= 1.5));
    std::printf("  client / CJK line        %6.2f×     %6.2f×\n", clientTime / cjkTime, clientMem / cjkMem);
    if (!clientParts[3].empty()) {
        std::printf("  the client's parts (medians, from main()): application object %.1f ms, launch steps to the "
                    "sign-in page %.1f ms, first frame %.1f ms; before main() %.1f ms; after the first frame, the "
                    "rest of the launch (prompt engine, workbench model, menus) %.1f ms\n",
                    median(clientParts[0]), median(clientParts[1]), median(clientParts[2]),
                    clientTime - median(clientParts[0]) - median(clientParts[1]) - median(clientParts[2]),
                    median(clientParts[3]));
    }

    const double added = (median(draftLoadedKiB) - median(clientLoadedKiB)) * 1024.0;
    const double addedRatio = added / double(draftBytes);
    std::printf("resident memory once the draft is in: %.0f MiB without, %.0f MiB with the %.0f MB draft\n",
                median(clientLoadedKiB) / 1024, median(draftLoadedKiB) / 1024, draftBytes / 1e6);
    std::printf("  added %.0f MB = %.2f× the draft (goal: within 1.3×: %s)\n", added / 1e6, addedRatio,
                verdict(addedRatio <= 1.3));
    return 0;
}
