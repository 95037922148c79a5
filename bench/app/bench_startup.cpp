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
//
// Then the seller's launch: the client's own executable (its main, the
// renderer's choice included, no renderer named in the environment), on an
// X server without a graphics card (Xvfb) and offscreen, each launch in a
// fresh home, beside
//  - the same launch told the software renderer beforehand
//    (QT_QUICK_BACKEND=software): the difference is what the choice costs
//    the launch;
//  - the honest floor (above), told the software renderer;
//  - with BENCH_STARTUP_PREVIOUS=<executable>, another version of the client
//    the same two ways, alternated with this one.
// The first frame is the moment the scene graph's renderer says it drew
// one (its own timing line, stamped by Qt on the monotonic clock).
//
// Checked: every child draws its first frame, and the client reads the draft.
// A smoke run makes one round, with a draft of two small products.
#include "BenchDraft.h"
#include "BenchSmoke.h"
#include "app/AppDelegate.h"
#include "app/MaveloAIApplication.h"
#include "workbench/model/WorkbenchModel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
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
#include <tuple>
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

// The seller's launch --------------------------------------------------------

// A launched program is asked to write its scene graph renderer's lines,
// each stamped with the monotonic clock in milliseconds (Qt's "%{time boot}":
// seconds and milliseconds, perhaps kept to 32 bits).
const char *const rendererLines = "qt.scenegraph.time.renderer.debug=true";
const char *const stampedLines = "%{time boot} %{category} %{message}";

// A fresh home for one launch: the first-run notice already shown (it would
// open a dialog over the page) and a runtime folder of its own.
QProcessEnvironment freshHome(QProcessEnvironment environment, const QTemporaryDir &home)
{
    QDir().mkpath(home.path() + QStringLiteral("/config/mavelo"));
    QFile settings(home.path() + QStringLiteral("/config/mavelo/mavelo-ai.conf"));
    if (settings.open(QIODevice::WriteOnly))
        settings.write("[General]\nmavelo.didShowFirstRunNotice.v1=true\n");
    const QString runtime = home.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment = withHome(std::move(environment), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return environment;
}

// Milliseconds from the start of `program` to its first frame: the first
// line of the scene graph's renderer, stamped by the child. -1 when none came.
double launchToFirstFrame(const QString &program, const QStringList &arguments, QProcessEnvironment environment)
{
    QTemporaryDir home;
    environment = freshHome(std::move(environment), home);
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QString::fromLatin1(rendererLines));
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QString::fromLatin1(stampedLines));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setReadChannel(QProcess::StandardError);
    const qint64 startedAt = monotonicNs();
    child.start(program, arguments);
    QByteArray seen;
    double ms = -1;
    while (ms < 0 && (child.canReadLine() || child.waitForReadyRead(120000))) {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine();
            if (!line.contains("qt.scenegraph.time.renderer")) {
                seen += line;
                continue;
            }
            // "<seconds>.<milliseconds> …", on the clock monotonicNs() reads.
            const QByteArray stamp = line.trimmed().split(' ').value(0);
            const QList<QByteArray> parts = stamp.split('.');
            if (parts.size() != 2)
                break;
            const quint32 at = quint32(parts[0].toULongLong() * 1000 + parts[1].toULongLong());
            const quint32 from = quint32(startedAt / 1000000);
            ms = double(quint32(at - from)) - double(startedAt % 1000000) / 1e6;
            break;
        }
    }
    child.kill();
    child.waitForFinished(60000);
    if (ms < 0 || BenchSmoke::on()) {
        seen += child.readAllStandardError();
        if (ms < 0)
            std::fprintf(stderr, "%s drew no frame; it wrote:\n%s\n", qPrintable(program), seen.constData());
    }
    return ms;
}

// An X server of its own, without a graphics card: Xvfb at 1366x768.
class PrivateXServer
{
public:
    PrivateXServer()
    {
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        while (m_server.state() != QProcess::NotRunning && !m_server.canReadLine()
               && m_server.waitForReadyRead(30000)) { }
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_display = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~PrivateXServer()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(10000))
            m_server.kill();
        m_server.waitForFinished(10000);
    }
    // Its display (":<n>"); empty when it did not start.
    QString display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

struct LaunchSides
{
    std::vector<double> client, toldSoftware, floor, previous, previousToldSoftware;
};

// The seller's launch on one platform: the sides alternated, every other
// round in the opposite order. Returns false when a side drew no frame.
bool measureSellersLaunch(const QString &platform, const QString &display, const QString &previous, LaunchSides &sides)
{
    QProcessEnvironment seller = QProcessEnvironment::systemEnvironment();
    for (const char *named : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        seller.remove(QString::fromLatin1(named));
    seller.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (!display.isEmpty())
        seller.insert(QStringLiteral("DISPLAY"), display);
    QProcessEnvironment software = seller;
    software.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    const QString client = QStringLiteral(MAVELO_CLIENT_BINARY);
    const QString self = QCoreApplication::applicationFilePath();

    bool allDrew = true;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::function<void()>> order{
            [&] { sides.client.push_back(launchToFirstFrame(client, {}, seller)); },
            [&] { sides.toldSoftware.push_back(launchToFirstFrame(client, {}, software)); },
            [&] { sides.floor.push_back(launchToFirstFrame(self, {QStringLiteral("floor")}, software)); },
        };
        if (!previous.isEmpty()) {
            order.push_back([&] { sides.previous.push_back(launchToFirstFrame(previous, {}, seller)); });
            order.push_back([&] { sides.previousToldSoftware.push_back(launchToFirstFrame(previous, {}, software)); });
        }
        if (round % 2 == 0)
            std::for_each(order.begin(), order.end(), [](const auto &side) { side(); });
        else
            std::for_each(order.rbegin(), order.rend(), [](const auto &side) { side(); });
    }
    for (const std::vector<double> *side :
         {&sides.client, &sides.toldSoftware, &sides.floor, &sides.previous, &sides.previousToldSoftware}) {
        allDrew = allDrew && std::none_of(side->begin(), side->end(), [](double ms) { return ms < 0; });
    }
    return allDrew;
}

using BenchSmoke::verdict;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of each round's difference between two sides.
double medianDifference(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> differences;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        differences.push_back(a[i] - b[i]);
    return median(differences);
}

void printSellersLaunch(const char *where, const LaunchSides &sides)
{
    const double client = median(sides.client), software = median(sides.toldSoftware), floor = median(sides.floor);
    const double choice = medianDifference(sides.client, sides.toldSoftware);
    std::printf("the seller's launch %s: the client's executable to its first frame (median of %d, ms)\n", where,
                rounds);
    std::printf("  client, renderer chosen        %8.1f ms\n", client);
    std::printf("  client, told software          %8.1f ms\n", software);
    std::printf("  honest floor, told software    %8.1f ms\n", floor);
    std::printf("  client / honest floor          %8.2f×   (goal: within 1.3×: %s)\n", client / floor,
                verdict(client / floor <= 1.3));
    std::printf("  the choice's cost (chosen − told, median of rounds) %6.1f ms   (goal: at most 10 ms: %s)\n", choice,
                verdict(choice <= 10));
    if (!sides.previous.empty()) {
        const double previous = median(sides.previous);
        std::printf("  previous client, renderer chosen %6.1f ms\n", previous);
        std::printf("  previous client, told software %8.1f ms\n", median(sides.previousToldSoftware));
        std::printf("  previous client / honest floor %8.2f×\n", previous / floor);
        std::printf("  previous choice's cost (median of rounds) %6.1f ms\n",
                    medianDifference(sides.previous, sides.previousToldSoftware));
    }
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
    std::fflush(stdout);

    const QString previous = qEnvironmentVariable("BENCH_STARTUP_PREVIOUS");
    if (!previous.isEmpty() && !QFileInfo(previous).isExecutable()) {
        std::fprintf(stderr, "BENCH_STARTUP_PREVIOUS is no executable: %s\n", qPrintable(previous));
        return 1;
    }
    const PrivateXServer xServer;
    if (!BenchSmoke::check(!xServer.display().isEmpty(), "Xvfb starts"))
        return 1;
    for (const auto &[platform, display, where] :
         {std::tuple{QStringLiteral("xcb"), xServer.display(), "on Xvfb (xcb, no graphics card)"},
          std::tuple{QStringLiteral("offscreen"), QString(), "offscreen"}}) {
        LaunchSides sides;
        if (!BenchSmoke::check(measureSellersLaunch(platform, display, previous, sides),
                               "every launch draws its first frame"))
            return 1;
        printSellersLaunch(where, sides);
        std::fflush(stdout);
    }
    return 0;
}
