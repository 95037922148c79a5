// A 50 MB JSON reply of the image endpoint (one picture as a data URL): how long
// the main thread stalls while the client receives and reads it, and the peak
// memory of doing so.
//
// The parent serves the reply from an in-process stand-in service; each request
// runs in a child process of its own, so that its peak resident memory (VmHWM)
// is its own. In the child a timer ticks every 2 ms on the main thread; the
// longest gap between two ticks is the longest time the window could not have
// drawn. Two phases are measured apart: the request, until its reply object is
// in hand, and then reading the image source out of that object as the
// workbench does (a 50 MB text made a QString, on a worker thread). Goal: no
// stall of the request over 50 ms.
//
// Then the same size of reply holding a real picture (a noisy PNG of 37 MB)
// as the answer of a main image on the workbench page (software renderer,
// offscreen), each run in a child of its own: the longest stall of the main
// thread from the click until the picture is drawn on the canvas, the reply
// read, checked, stored, saved and decoded. Goal: no stall over 50 ms.
//
// Last, a reply with no length (chunked) that never ends, from a service
// that writes as fast as the client takes it, to a request with the bound of
// most replies (8 MiB), in a child of its own: the peak memory of the child
// until the reply is refused, and how much the service got written before
// that. Goal: the peak within three times the bound.
//
// Checked: the image source read is the whole picture of the reply, the
// main image is drawn, and the endless reply is refused for its size. A smoke
// run makes one of each with a reply of 2 MB (still over the size parsed on a
// worker thread).

#include "service/BackendClient.h"
#include "service/Outcome.h"
#include "workbench/model/WorkbenchModel.h"
#include "workbench/runs/JsonReply.h"

#include "BenchHome.h"
#include "BenchMemory.h"
#include "BenchNetwork.h"
#include "BenchPage.h"
#include "BenchPictures.h"
#include "BenchProcess.h"
#include "BenchSmoke.h"
#include "StallTicker.h"
#include "StandInService.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoroFuture>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

Q_IMPORT_QML_PLUGIN(MaveloPlugin)

namespace {

const qsizetype replyBytes = BenchSmoke::pick<qsizetype>(50 * 1000 * 1000, 2 * 1000 * 1000);
const int children = BenchSmoke::pick(5, 1);
const int pageRuns = BenchSmoke::pick(3, 1);
const QByteArray replyHead = R"({"dataUrl":")";
const QByteArray replyTail = R"(","ok":true})";
constexpr int tickMs = 2;

QByteArray imageReply()
{
    const QByteArray head = replyHead + "data:image/png;base64,";
    const QByteArray &tail = replyTail;
    QByteArray body;
    body.reserve(replyBytes);
    body += head;
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const qsizetype letters = replyBytes - head.size() - tail.size();
    for (qsizetype i = 0; i < letters; ++i)
        body += alphabet[(i * 7 + i / 64) % 64];
    body += tail;
    return body;
}

QCoro::Task<QJsonObject> fetchImage(QString root)
{
    const BackendClient client(ServiceTransport(root), QStringLiteral("T"));
    const QJsonObject payload{{QStringLiteral("prompt"), QStringLiteral("p")}};
    co_return co_await client.generateImage(payload);
}

QCoro::Task<QString> readSource(QJsonObject reply)
{
    QFuture<QString> read =
        QtConcurrent::run([](const QJsonObject &object) { return JsonReply::imageSrc(object); }, std::move(reply));
    co_return co_await read;
}

// Child: one request; prints the longest gap of each phase, the time of the
// request and the growth of peak resident memory over the memory before.
int runChild(const QString &root)
{
    const qint64 residentBefore = BenchMemory::statusField("VmRSS:");
    BenchMemory::resetPeak();
    StallTicker watch(tickMs);
    const QJsonObject reply = QCoro::waitFor(fetchImage(root));
    const qint64 requestStall = watch.take();
    const qint64 requestTime = watch.now();
    const qint64 requestPeak = BenchMemory::statusField("VmHWM:") - residentBefore;
    // What the workbench reads of it: the image source, made a QString on a
    // worker thread as sendImageBody does.
    const qsizetype size = QCoro::waitFor(readSource(reply)).size();
    const qint64 readStall = watch.take();
    std::printf("%.1f %.1f %.1f %lld %lld %lld\n", requestStall / 1e6, readStall / 1e6, requestTime / 1e6,
                static_cast<long long>(size), static_cast<long long>(requestPeak),
                static_cast<long long>(BenchMemory::statusField("VmHWM:") - residentBefore));
    return size > 0 ? 0 : 1;
}

// A service on the parent's event loop whose one answer is a reply with no
// length that never ends: pieces written as fast as the client takes them,
// until the client closes the connection (or, should it never refuse, `cap`
// bytes are out and the reply ends).
class EndlessService
{
public:
    explicit EndlessService(qint64 cap) : m_cap(cap)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                m_head += socket->readAll();
                if (m_answering || !m_head.contains("\r\n\r\n"))
                    return;
                m_answering = true;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n"
                              "Connection: close\r\n\r\n");
                topUp(socket);
            });
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket](qint64 bytes) {
                m_written += bytes;
                topUp(socket);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
    }
    QString root() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    qint64 written() const { return m_written; }

private:
    void topUp(QTcpSocket *socket)
    {
        static const QByteArray piece =
            QByteArray::number(64 * 1024, 16) + "\r\n" + QByteArray(64 * 1024, 'x') + "\r\n";
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 1024 * 1024 && !m_ended) {
            if (m_queued >= m_cap) {
                socket->write("0\r\n\r\n");
                m_ended = true;
                break;
            }
            socket->write(piece);
            m_queued += piece.size();
        }
    }

    QTcpServer m_server;
    const qint64 m_cap;
    QByteArray m_head;
    bool m_answering = false;
    bool m_ended = false;
    qint64 m_queued = 0;
    qint64 m_written = 0;
};

// Child: one request with the usual bound to the endless reply; prints the
// growth of peak resident memory, and how the request ended ("refused" for
// its size, else what it ended with).
int runEndlessChild(const QString &root)
{
    const qint64 residentBefore = BenchMemory::statusField("VmRSS:");
    BenchMemory::resetPeak();
    const auto outcome = QCoro::waitFor(
        settle(ServiceTransport(root).request(QStringLiteral("/endless"), QStringLiteral("GET"), std::nullopt, {})));
    const bool refused = outcome.error && outcome.error->message.contains(QStringLiteral("过大"));
    const QString ending = refused ? QStringLiteral("refused")
        : outcome.error            ? outcome.error->message
                                   : QStringLiteral("read whole");
    std::printf("%lld %s\n", static_cast<long long>(BenchMemory::statusField("VmHWM:") - residentBefore),
                qPrintable(QString(ending).replace(u' ', u'_')));
    BenchNetwork::finish();
    return 0;
}

// The image reply of a real picture: a noisy PNG whose data URL is about replyBytes long.
QByteArray pictureReply()
{
    const int side = int(std::sqrt(double(replyBytes) * 3.0 / 4.0 / 3.0));
    return R"({"dataUrl":"data:image/png;base64,)" + noisyPng(side, 36).toBase64() + R"("})";
}

// Child: one main image on the open page whose reply is the picture above;
// prints the longest stall from the click to the picture drawn, and the time.
int runViewChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    BenchPage::SignedInWorkbench workbench;
    QQmlEngine &engine = workbench.engine;
    WorkbenchModel &model = workbench.model;
    QImage photo(600, 800, QImage::Format_RGB32);
    photo.fill(QColor(200, 170, 140));
    QByteArray photoPng;
    QBuffer photoBuffer(&photoPng);
    photoBuffer.open(QIODevice::WriteOnly);
    photo.save(&photoBuffer, "PNG");
    model.product()->setUploaded({QStringLiteral("data:image/png;base64,") + QString::fromLatin1(photoPng.toBase64())});
    auto view = BenchPage::showWorkbench(engine, model);
    BenchPage::runUntil([&view] { return BenchPage::picturesShown(*view); }, 60000);
    BenchPage::runUntil([] { return false; }, 500);

    StallTicker watch(tickMs);
    model.mainImages()->generateOne(0);
    const bool shown = BenchPage::runUntil(
        [&] {
            return !model.runs()->generating() && model.product()->generated().contains(0)
                && model.mainImages()->canvasSrc() == model.product()->generatedSource(0)
                && BenchPage::picturesShown(*view);
        },
        300000);
    const qint64 time = watch.now();
    BenchPage::runUntil([] { return false; }, 300);
    watch.stop();
    model.waitForDraftSaves();
    if (!shown) {
        std::fprintf(stderr, "the picture was not shown: %s\n", qPrintable(model.toast()));
        return 1;
    }
    std::printf("%.1f %.1f\n", watch.longestMs(), time / 1e6);
    BenchNetwork::finish();
    return 0;
}

struct Figures
{
    double requestStallMs = 0;
    double readStallMs = 0;
    double totalMs = 0;
    qint64 size = 0;
    qint64 requestPeakGrowth = 0;
    qint64 peakGrowth = 0;
};

std::optional<Figures> measure(const QString &root)
{
    QProcess child;
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("child"), root});
    loop.exec(); // the stand-in service answers from this loop
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || fields.size() != 6)
        return std::nullopt;
    return Figures{fields.at(0).toDouble(),   fields.at(1).toDouble(),   fields.at(2).toDouble(),
                   fields.at(3).toLongLong(), fields.at(4).toLongLong(), fields.at(5).toLongLong()};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && QByteArray(argv[1]) == "view")
        return runViewChild(argc, argv);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("child"))
        return runChild(args.at(2));
    if (args.size() == 3 && args.at(1) == QLatin1String("endless"))
        return runEndlessChild(args.at(2));
    const auto home = BenchHome::useFresh();

    StandInService service;
    if (!service.start())
        return 1;
    service.scriptApi(QStringLiteral("/ai/image"), StandInService::Reply::raw(200, imageReply(), "application/json"));

    // The machine may be busy: every child's figures, and the best of them.
    QTextStream out(stdout);
    QList<Figures> runs;
    for (int i = 0; i < children; ++i) {
        const auto figures = measure(service.root());
        if (!figures) {
            out << "bench_servicereply: a child run failed\n";
            return 1;
        }
        if (!BenchSmoke::check(figures->size == replyBytes - replyHead.size() - replyTail.size(),
                               "the image source read is the whole picture of the reply"))
            return 1;
        runs.append(*figures);
    }
    std::sort(runs.begin(), runs.end(),
              [](const Figures &a, const Figures &b) { return a.requestStallMs < b.requestStallMs; });
    out << QStringLiteral("image reply of %1 MB, %2 runs (a tick every %3 ms on the main thread)\n")
               .arg(replyBytes / 1e6)
               .arg(children)
               .arg(tickMs);
    for (const Figures &run : runs)
        out << QStringLiteral("  longest stall: request %1 ms, reading its image source %2 ms; request %3 ms; "
                              "peak memory: request +%4 MB, with the image source +%5 MB\n")
                   .arg(run.requestStallMs, 0, 'f', 1)
                   .arg(run.readStallMs, 0, 'f', 1)
                   .arg(run.totalMs, 0, 'f', 1)
                   .arg(run.requestPeakGrowth / 1e6, 0, 'f', 1)
                   .arg(run.peakGrowth / 1e6, 0, 'f', 1);
    const Figures &median = runs.at(runs.size() / 2);
    out << QStringLiteral("  median: longest stall of the request %1 ms (goal <= 50 ms: %4), of reading its image "
                          "source %2 ms; peak memory of the request +%3 MB\n")
               .arg(median.requestStallMs, 0, 'f', 1)
               .arg(median.readStallMs, 0, 'f', 1)
               .arg(median.requestPeakGrowth / 1e6, 0, 'f', 1)
               .arg(QLatin1String(BenchSmoke::verdict(median.requestStallMs <= 50)));
    out.flush();

    // The picture reply, landing on the page.
    StandInService pictureService;
    if (!pictureService.start())
        return 1;
    const QByteArray picture = pictureReply();
    pictureService.scriptApi(QStringLiteral("/ai/image"), StandInService::Reply::raw(200, picture, "application/json"));
    QList<std::pair<double, double>> shown;
    for (int i = 0; i < pageRuns; ++i) {
        QTemporaryDir home;
        QProcessEnvironment environment = BenchProcess::environmentIn(home.path());
        environment.insert(QStringLiteral("MAVELO_SERVICE_ROOT"), pictureService.root());
        QProcess child;
        QEventLoop loop;
        QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("view")});
        loop.exec(); // the stand-in service answers from this loop
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || fields.size() != 2) {
            out << "bench_servicereply: a page run failed\n";
            return 1;
        }
        shown.append({fields.at(0).toDouble(), fields.at(1).toDouble()});
    }
    std::sort(shown.begin(), shown.end());
    out << QStringLiteral("a main image of %1 MB (a picture of %2 MB), %3 runs: longest stall from the click to the "
                          "picture drawn on the canvas:")
               .arg(picture.size() / 1e6, 0, 'f', 1)
               .arg(picture.size() * 3 / 4 / 1e6, 0, 'f', 1)
               .arg(pageRuns);
    for (const auto &[stall, time] : shown)
        out << QStringLiteral(" %1 ms (drawn at %2 ms);").arg(stall, 0, 'f', 1).arg(time, 0, 'f', 0);
    out << QStringLiteral("\n  median %1 ms (goal <= 50 ms: %2)\n")
               .arg(shown.at(shown.size() / 2).first, 0, 'f', 1)
               .arg(QLatin1String(BenchSmoke::verdict(shown.at(shown.size() / 2).first <= 50)));
    out.flush();

    // The endless reply with no length, refused at the usual bound.
    const qint64 bound = ServiceTransport::maxReplyBytes;
    QList<std::pair<qint64, qint64>> endless; // peak growth, bytes written
    QStringList endings;
    for (int i = 0; i < children; ++i) {
        EndlessService endlessService(qint64(1024) * 1024 * 1024);
        QProcess child;
        QEventLoop loop;
        QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("endless"), endlessService.root()});
        loop.exec(); // the endless service writes from this loop
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || fields.size() != 2) {
            out << "bench_servicereply: an endless reply's run failed\n";
            return 1;
        }
        endless.append({fields.at(0).toLongLong(), endlessService.written()});
        endings.append(QString::fromUtf8(fields.at(1)));
    }
    std::sort(endless.begin(), endless.end());
    out << QStringLiteral("a reply with no length that never ends, bound %1 MB, %2 runs: peak memory until it is "
                          "refused:")
               .arg(bound / 1e6, 0, 'f', 1)
               .arg(children);
    for (const auto &[peak, written] : endless)
        out << QStringLiteral(" +%1 MB (%2 MB written);").arg(peak / 1e6, 0, 'f', 1).arg(written / 1e6, 0, 'f', 1);
    out.flush();
    for (const QString &ending : std::as_const(endings)) {
        if (!BenchSmoke::check(ending == QLatin1String("refused"), "the endless reply is refused for its size")) {
            out << QStringLiteral("\n  a run ended: %1\n").arg(ending);
            return 1;
        }
    }
    const qint64 medianPeak = endless.at(endless.size() / 2).first;
    out << QStringLiteral("\n  median +%1 MB, %2x the bound (goal <= 3x: %3)\n")
               .arg(medianPeak / 1e6, 0, 'f', 1)
               .arg(double(medianPeak) / bound, 0, 'f', 2)
               .arg(QLatin1String(BenchSmoke::verdict(medianPeak <= 3 * bound)));
    return 0;
}
