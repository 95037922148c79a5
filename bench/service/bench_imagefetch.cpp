// Fetching a 20 MB image into a data URL, beside downloads of the same file
// that do the same work of receiving it: time and peak memory of each.
//
// The parent serves the file from an in-process stand-in service; each way of
// downloading runs in a child process of its own, so its peak resident memory
// (VmHWM) is its own. Most of the time of any of them goes to the kernel's
// first touch of fresh memory: 20 MB of fresh 4 KiB pages took 82 to 210 ms
// to write on the machine this was measured on, against 5 to 14 ms with huge
// pages. The floor the fetch is judged against is therefore a Qt download
// given the same hint the fetch takes (its body read as it arrives into one
// buffer reserved at its announced length and asked to be backed by huge
// pages, LargeBuffers::preferHugePages). Beside it, for the record and with
// no goal: the same download read at its end with readAll() (its pieces and
// the joined body in fresh 4 KiB pages), and a minimal client (a socket, the
// request, the body read into a buffer touched before the clock starts),
// the machine's own floor. Goal: the fetch within 1.5x the hinted download's
// time, and at most one extra copy of the body beside the data URL's text.
// Checked: every download gets the whole body and the data URL holds all of
// it. A smoke run fetches 200 kB once each way.

#include "service/LargeBuffers.h"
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
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// The plain download given the fetch's hint: the body taken as it arrives
// into one buffer reserved at the announced length, backed by huge pages
// where the kernel gives them, as the service's replies are read.
QCoro::Task<qint64> hintedDownload(QString url)
{
    std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(
        ServiceTransport::networkManager()->get(QNetworkRequest(QUrl(url))));
    auto body = std::make_shared<QByteArray>();
    QNetworkReply *const raw = reply.get();
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, body] {
        const qint64 length = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > body->capacity()) {
            body->reserve(length);
            LargeBuffers::preferHugePages(body->data(), body->capacity());
        }
    });
    const auto take = [raw, body] {
        const qint64 available = raw->bytesAvailable();
        if (available <= 0)
            return;
        const qsizetype at = body->size();
        body->resize(at + available);
        body->resize(at + qMax<qint64>(raw->read(body->data() + at, available), 0));
    };
    QObject::connect(raw, &QNetworkReply::readyRead, raw, take);
    co_await raw;
    take();
    co_return raw->error() == QNetworkReply::NoError ? body->size() : -1;
}

// The minimal client: a socket, the request, and the body read straight into
// a buffer of its length that was touched before the clock started, so that
// none of its time goes to fresh pages. Blocking; the stand-in service answers
// from the parent process.
qint64 minimalDownload(const QUrl &url, QByteArray &into)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(url.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    qint64 got = -1;
    const QByteArray request = "GET " + url.path(QUrl::FullyEncoded).toLatin1()
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
          "Connection: close\r\n\r\n";
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
        // The head, then the body into `into` (its length the file's).
        QByteArray head;
        char piece[4096];
        qsizetype bodyAt = -1;
        while (bodyAt < 0) {
            const ssize_t n = ::read(fd, piece, sizeof piece);
            if (n <= 0)
                break;
            head.append(piece, n);
            bodyAt = head.indexOf("\r\n\r\n");
        }
        if (bodyAt >= 0) {
            const QByteArray early = head.mid(bodyAt + 4);
            got = std::min<qint64>(early.size(), into.size());
            std::memcpy(into.data(), early.constData(), size_t(got));
            for (;;) {
                const ssize_t n = ::read(fd, into.data() + got, size_t(into.size() - got));
                if (n <= 0)
                    break;
                got += n;
                if (got == into.size())
                    break;
            }
        }
    }
    ::close(fd);
    return got;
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
    // The minimal client's buffer, touched before anything is measured.
    QByteArray ready;
    if (mode == QLatin1String("minimal")) {
        ready.resize(bodyBytes);
        std::memset(ready.data(), 0, size_t(ready.size()));
    }
    const qint64 residentBefore = statusKb("VmRSS:");
    QList<double> times;
    qint64 size = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (mode == QLatin1String("plain"))
            size = QCoro::waitFor(plainDownload(url));
        else if (mode == QLatin1String("hinted"))
            size = QCoro::waitFor(hintedDownload(url));
        else if (mode == QLatin1String("minimal"))
            size = minimalDownload(QUrl(url), ready);
        else
            size = QCoro::waitFor(dataUrlFetch(url));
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
    const QStringList modes{QStringLiteral("hinted"), QStringLiteral("fetch"), QStringLiteral("plain"),
                            QStringLiteral("minimal")};
    QHash<QString, Figures> best;
    QTextStream out(stdout);
    for (int i = 0; i < children; ++i) {
        for (const QString &mode : modes) {
            const auto figures = measure(mode, url);
            if (!figures) {
                out << "bench_imagefetch: a child run failed (" << mode << ")\n";
                return 1;
            }
            const auto known = best.find(mode);
            if (known == best.end()) {
                best.insert(mode, *figures);
                continue;
            }
            known->ms = qMin(known->ms, figures->ms);
            known->peakGrowthKb = qMax(known->peakGrowthKb, figures->peakGrowthKb);
        }
    }
    const Figures hinted = best.value(QStringLiteral("hinted"));
    const Figures fetch = best.value(QStringLiteral("fetch"));
    const Figures plain = best.value(QStringLiteral("plain"));
    const Figures minimal = best.value(QStringLiteral("minimal"));
    // The data URL's text holds the whole body in Base64.
    if (!BenchSmoke::check(hinted.size == bodyBytes && plain.size == bodyBytes && minimal.size == bodyBytes
                               && fetch.size >= (bodyBytes + 2) / 3 * 4,
                           "every way gets the whole body"))
        return 1;
    const double bodyMb = bodyBytes / 1e6;
    const double textMb = fetch.size * 2 / 1e6; // UTF-16
    const auto mb = [](const Figures &figures) { return figures.peakGrowthKb * 1024 / 1e6; };
    const double extraBodies = (mb(fetch) - textMb) / bodyMb;
    const auto line = [&](const char *what, const Figures &figures) {
        return QStringLiteral("  %1 %2 ms, peak memory +%3 MB\n")
            .arg(QLatin1String(what), -32)
            .arg(figures.ms, 0, 'f', 1)
            .arg(mb(figures), 0, 'f', 1);
    };
    out << QStringLiteral("image fetch of %1 MB: best time of %2 runs, highest peak memory\n")
               .arg(bodyMb)
               .arg(rounds * children)
        << line("download, hinted as the fetch:", hinted)
        << QStringLiteral("  data URL fetch:                  %1 ms, peak memory +%2 MB (its text %3 MB)\n")
               .arg(fetch.ms, 0, 'f', 1)
               .arg(mb(fetch), 0, 'f', 1)
               .arg(textMb, 0, 'f', 1)
        << line("download read with readAll():", plain) << line("minimal client, buffer ready:", minimal)
        << QStringLiteral("  time %1x the hinted download (goal <= 1.5x: %2); %3x the minimal client (no goal)\n")
               .arg(fetch.ms / hinted.ms, 0, 'f', 2)
               .arg(QLatin1String(BenchSmoke::verdict(fetch.ms / hinted.ms <= 1.5)))
               .arg(fetch.ms / minimal.ms, 0, 'f', 2)
        << QStringLiteral("  memory beside the text: %1 body copies (goal <= 1: %2)\n")
               .arg(extraBodies, 0, 'f', 2)
               .arg(QLatin1String(BenchSmoke::verdict(extraBodies <= 1)));
    return 0;
}
