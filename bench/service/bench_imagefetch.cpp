// Fetching a 20 MB image into a data URL, beside a plain QNetworkAccessManager
// download of the same file: time and peak memory of each.
//
// The parent serves the file from an in-process stand-in service; each way of
// downloading runs in a child process of its own, so its peak resident memory
// (VmHWM) is its own. Goal: the fetch within 1.5x the plain download's time,
// and at most one extra copy of the body beside the data URL's text. Checked:
// the plain download gets the whole body and the data URL holds all of it. A
// smoke run fetches 200 kB once each way.

#include "service/ServiceTransport.h"

#include "BenchHome.h"
#include "BenchNetwork.h"
#include "BenchSmoke.h"
#include "StandInService.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

const qint64 bodyBytes = BenchSmoke::pick<qint64>(20 * 1000 * 1000, 200 * 1000);
const int rounds = BenchSmoke::pick(3, 1);
const int children = BenchSmoke::pick(3, 1); // alternating child runs of each way

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QCoro::Task<qint64> plainDownload(QString url)
{
    std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(
        ServiceTransport::networkManager()->get(QNetworkRequest(QUrl(url))));
    co_await reply.get();
    const QByteArray body = reply->readAll();
    co_return body.size();
}

QCoro::Task<qint64> dataUrlFetch(QString url)
{
    const auto dataUrl = co_await ServiceTransport().fetchImageDataURL(url);
    co_return dataUrl ? dataUrl->size() : -1;
}

// Child: runs one way `rounds` times; prints the best time, the result size
// and the growth of peak resident memory over the resident memory before.
int runChild(const QString &mode, const QString &url)
{
    const qint64 residentBefore = statusKb("VmRSS:");
    QList<double> times;
    qint64 size = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        size = mode == QLatin1String("plain") ? QCoro::waitFor(plainDownload(url)) : QCoro::waitFor(dataUrlFetch(url));
        times.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("%.1f %lld %lld\n", times.first(), static_cast<long long>(size),
                static_cast<long long>(statusKb("VmHWM:") - residentBefore));
    // The manager's connections and its thread end before the process does.
    BenchNetwork::finish();
    return size > 0 ? 0 : 1;
}

struct Figures
{
    double ms = 0;
    qint64 size = 0;
    qint64 peakGrowthKb = 0;
};

std::optional<Figures> measure(const QString &mode, const QString &url)
{
    QProcess child;
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {mode, url});
    loop.exec(); // the stand-in service answers from this loop
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || fields.size() != 3)
        return std::nullopt;
    return Figures{fields.at(0).toDouble(), fields.at(1).toLongLong(), fields.at(2).toLongLong()};
}

} // namespace

int main(int argc, char **argv)
{
    const auto home = BenchHome::useFresh();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3)
        return runChild(args.at(1), args.at(2));

    QByteArray body(bodyBytes, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(body.data()), body.size() / 4);
    StandInService service;
    if (!service.start())
        return 1;
    service.script(QStringLiteral("/big.jpg"), StandInService::Reply::file(body, "image/jpeg"));
    const QString url = service.url(QStringLiteral("/big.jpg"));

    // The machine may be busy: the best of several alternating runs of each.
    std::optional<Figures> plain;
    std::optional<Figures> fetch;
    QTextStream out(stdout);
    for (int i = 0; i < children; ++i) {
        for (auto *best : {&plain, &fetch}) {
            const auto figures = measure(best == &plain ? QStringLiteral("plain") : QStringLiteral("fetch"), url);
            if (!figures) {
                out << "bench_imagefetch: a child run failed\n";
                return 1;
            }
            if (!*best) {
                *best = figures;
                continue;
            }
            (*best)->ms = qMin((*best)->ms, figures->ms);
            (*best)->peakGrowthKb = qMax((*best)->peakGrowthKb, figures->peakGrowthKb);
        }
    }
    // The data URL's text holds the whole body in Base64.
    if (!BenchSmoke::check(plain->size == bodyBytes && fetch->size >= (bodyBytes + 2) / 3 * 4,
                           "both ways get the whole body"))
        return 1;
    const double bodyMb = bodyBytes / 1e6;
    const double textMb = fetch->size * 2 / 1e6; // UTF-16
    const double plainMb = plain->peakGrowthKb * 1024 / 1e6;
    const double fetchMb = fetch->peakGrowthKb * 1024 / 1e6;
    const double extraBodies = (fetchMb - textMb) / bodyMb;
    out << QStringLiteral("image fetch of %1 MB: best time of %2 runs, highest peak memory\n")
               .arg(bodyMb)
               .arg(rounds * children)
        << QStringLiteral("  plain download: %1 ms, peak memory +%2 MB\n")
               .arg(plain->ms, 0, 'f', 1)
               .arg(plainMb, 0, 'f', 1)
        << QStringLiteral("  data URL fetch: %1 ms, peak memory +%2 MB (its text %3 MB)\n")
               .arg(fetch->ms, 0, 'f', 1)
               .arg(fetchMb, 0, 'f', 1)
               .arg(textMb, 0, 'f', 1)
        << QStringLiteral("  time %1x the plain download (goal <= 1.5x: %2)\n")
               .arg(fetch->ms / plain->ms, 0, 'f', 2)
               .arg(QLatin1String(BenchSmoke::verdict(fetch->ms / plain->ms <= 1.5)))
        << QStringLiteral("  memory beside the text: %1 body copies (goal <= 1: %2)\n")
               .arg(extraBodies, 0, 'f', 2)
               .arg(QLatin1String(BenchSmoke::verdict(extraBodies <= 1)));
    return 0;
}
