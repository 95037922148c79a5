// Start-up of the client: time from process start to the first frame of the
// sign-in page, and the resident memory then, beside a bare QQuickWidget
// window of the same size and a bare window showing one line of Chinese in the
// sign-in page's font. Each side runs as a fresh child process, several
// rounds alternating; the medians are printed with their ratio.
#include "app/AppDelegate.h"
#include "app/MaveloAIApplication.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

Q_IMPORT_QML_PLUGIN(MaveloPlugin)

namespace {

constexpr int rounds = 7;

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

// Prints the memory once `page` has rendered its first frame, then ends the
// process at once (the measurement is taken; tearing down is not measured).
void reportFirstFrame(QQuickWidget *page)
{
    QObject::connect(page->quickWindow(), &QQuickWindow::afterRendering, page, [] {
        std::printf("frame %ld\n", residentKiB());
        std::fflush(stdout);
        std::_Exit(0);
    }, Qt::QueuedConnection);
}

int runClient(int argc, char **argv)
{
    MaveloAIApplication app(argc, argv);
    AppDelegate *delegate = MaveloAIApplication::delegate();
    delegate->attachTo(&app);
    QObject::connect(delegate, &AppDelegate::pageShown, delegate, [delegate] {
        reportFirstFrame(delegate->currentPage());
    });
    delegate->applicationDidFinishLaunching();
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
    double ms;
    long kib;
};

Sample measure(const QString &mode, const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {mode});
    while (!child.canReadLine() && child.waitForReadyRead(60000)) {
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const QByteArray line = child.readLine().trimmed();
    child.waitForFinished(10000);
    if (!line.startsWith("frame "))
        return {-1, -1};
    return {ms, line.mid(6).toLong()};
}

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

    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    std::vector<double> clientMs, bareMs, cjkMs, clientKiB, bareKiB, cjkKiB;
    for (int round = 0; round < rounds; ++round) {
        const Sample client = measure(QStringLiteral("client"), environment);
        const Sample bare = measure(QStringLiteral("bare"), environment);
        const Sample cjk = measure(QStringLiteral("bare-cjk"), environment);
        if (client.ms < 0 || bare.ms < 0 || cjk.ms < 0) {
            std::fprintf(stderr, "a child process did not report its first frame\n");
            return 1;
        }
        clientMs.push_back(client.ms);
        bareMs.push_back(bare.ms);
        cjkMs.push_back(cjk.ms);
        clientKiB.push_back(double(client.kib));
        bareKiB.push_back(double(bare.kib));
        cjkKiB.push_back(double(cjk.kib));
    }
    const double clientTime = median(clientMs), bareTime = median(bareMs), cjkTime = median(cjkMs);
    const double clientMem = median(clientKiB), bareMem = median(bareKiB), cjkMem = median(cjkKiB);
    const double ratio = clientTime / bareTime;
    std::printf("start-up to first frame of the sign-in page (median of %d)\n", rounds);
    std::printf("  client               %8.1f ms  %8.0f KiB resident\n", clientTime, clientMem);
    std::printf("  bare window          %8.1f ms  %8.0f KiB resident\n", bareTime, bareMem);
    std::printf("  bare window, CJK line %7.1f ms  %8.0f KiB resident\n", cjkTime, cjkMem);
    std::printf("  ratio to bare        %8.2f×     %8.2f×   (goal: time within 1.5×: %s)\n", ratio,
                clientMem / bareMem, ratio <= 1.5 ? "met" : "NOT met");
    std::printf("  ratio to CJK line    %8.2f×     %8.2f×\n", clientTime / cjkTime, clientMem / cjkMem);
    return 0;
}
