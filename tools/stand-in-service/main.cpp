#include "FakeService.h"
#include "StandInService.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <QVersionNumber>

#include <limits>

namespace {

// Writes `body` to `out` as a JSON string, quotes included, byte for byte
// as QJsonDocument writes QString::fromUtf8(body). A body of many megabytes
// (an image request with a phone's photos) is copied as it came, only its
// quotes, backslashes and control characters escaped, and written at once:
// going through QString and QJsonDocument took longer than the request
// itself, and the record is written before the request is answered. A body
// that is not UTF-8 is written as QJsonDocument writes it, its bad bytes
// replaced.
void writeJsonString(QIODevice &out, const QByteArray &body)
{
    if (!body.isValidUtf8()) {
        const QByteArray array = QJsonDocument(QJsonArray{QString::fromUtf8(body)}).toJson(QJsonDocument::Compact);
        out.write(array.mid(1, array.size() - 2));
        return;
    }
    // QString::fromUtf8 drops a byte order mark at the start; so does the record.
    QByteArrayView text(body);
    if (text.startsWith("\xef\xbb\xbf"))
        text = text.sliced(3);
    static constexpr char hex[] = "0123456789abcdef";
    QByteArray json;
    json.reserve(text.size() + 2);
    json.append('"');
    const char *const end = text.data() + text.size();
    const char *run = text.data();
    for (const char *at = run; at != end; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        json.append(run, at - run);
        run = at + 1;
        switch (c) {
        case '"':
            json.append("\\\"");
            break;
        case '\\':
            json.append("\\\\");
            break;
        case '\n':
            json.append("\\n");
            break;
        case '\r':
            json.append("\\r");
            break;
        case '\t':
            json.append("\\t");
            break;
        case '\b':
            json.append("\\b");
            break;
        case '\f':
            json.append("\\f");
            break;
        default:
            const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf]};
            json.append(escaped, sizeof escaped);
        }
    }
    json.append(run, end - run);
    json.append('"');
    out.write(json);
}

// Writes a line of the record: the request's method, path, query and headers,
// and its body as a JSON text; a body longer than `bodyLimit` bytes is left
// out, the record saying only its length ("bodyLeftOut").
void writeRecordLine(QIODevice &out, const StandInService::Request &request, qsizetype bodyLimit)
{
    QJsonArray headers;
    for (const auto &[name, value] : request.headers)
        headers.append(QJsonArray{QString::fromLatin1(name), QString::fromUtf8(value)});
    QJsonObject line{{QStringLiteral("method"), QString::fromLatin1(request.method)},
                     {QStringLiteral("path"), QString::fromUtf8(request.path)},
                     {QStringLiteral("query"), QString::fromUtf8(request.query)},
                     {QStringLiteral("headers"), headers}};
    const bool leftOut = request.body.size() > bodyLimit;
    if (leftOut)
        line.insert(QStringLiteral("bodyLeftOut"), request.body.size());
    QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact);
    text.chop(1); // the closing brace
    text.append(",\"body\":");
    out.write(text);
    writeJsonString(out, leftOut ? QByteArray() : request.body);
    out.write("}\n", 2);
}

}

// Runs the stand-in service on 127.0.0.1 until interrupted. Point the client at
// it with MAVELO_SERVICE_ROOT set to the root it prints.
int main(int argc, char **argv)
{
    // Images are drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("stand-in-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A local stand-in for the 映岚AI cloud service."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free port)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    parser.addOption(portOption);
    const QCommandLineOption offerOption(
        QStringLiteral("offer-update"),
        QStringLiteral("Offer release VERSION (build 0) on /client/update to every older client."),
        QStringLiteral("VERSION"));
    parser.addOption(offerOption);
    const QCommandLineOption requiredOption(QStringLiteral("required"),
                                            QStringLiteral("Mark the offered release as a required update."));
    parser.addOption(requiredOption);
    const QCommandLineOption recordOption(
        QStringLiteral("record"),
        QStringLiteral("Append every request to FILE, one JSON object a line (method, path, query, headers, body)."),
        QStringLiteral("FILE"));
    parser.addOption(recordOption);
    const QCommandLineOption bodyLimitOption(
        QStringLiteral("record-bodies-up-to"),
        QStringLiteral("With --record, leave out a body longer than BYTES, recording only its length."),
        QStringLiteral("BYTES"));
    parser.addOption(bodyLimitOption);
    const QCommandLineOption noSourceVideoOption(
        QStringLiteral("no-source-videos"),
        QStringLiteral("Collected products have no video of their own: a video batch makes every row's video."));
    parser.addOption(noSourceVideoOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        QTextStream(stderr) << "stand-in-service: --port needs a number from 0 to 65535\n";
        return 2;
    }

    const QString offered = parser.value(offerOption);
    if (parser.isSet(offerOption) && QVersionNumber::fromString(offered).isNull()) {
        QTextStream(stderr) << "stand-in-service: --offer-update needs a version such as 9.0.0\n";
        return 2;
    }
    if (parser.isSet(requiredOption) && !parser.isSet(offerOption)) {
        QTextStream(stderr) << "stand-in-service: --required goes with --offer-update\n";
        return 2;
    }

    qsizetype bodyLimit = std::numeric_limits<qsizetype>::max();
    if (parser.isSet(bodyLimitOption)) {
        bodyLimit = parser.value(bodyLimitOption).toLongLong(&ok);
        if (!ok || bodyLimit < 0 || !parser.isSet(recordOption)) {
            QTextStream(stderr) << "stand-in-service: --record-bodies-up-to needs a number of bytes and --record\n";
            return 2;
        }
    }

    StandInService service;
    service.setKeepRequests(false);
    if (!service.start(quint16(port))) {
        QTextStream(stderr) << "stand-in-service: cannot listen on 127.0.0.1:" << port << '\n';
        return 1;
    }
    if (parser.isSet(offerOption))
        service.fake().setLatestRelease(offered, QStringLiteral("0"), parser.isSet(requiredOption));
    service.fake().setSourceVideos(!parser.isSet(noSourceVideoOption));
    QFile record(parser.value(recordOption));
    if (parser.isSet(recordOption)) {
        if (!record.open(QIODevice::WriteOnly | QIODevice::Append)) {
            QTextStream(stderr) << "stand-in-service: cannot write " << record.fileName() << '\n';
            return 1;
        }
        QObject::connect(&service, &StandInService::requestReceived, &app,
                         [&record, bodyLimit](const StandInService::Request &request) {
                             writeRecordLine(record, request, bodyLimit);
                             record.flush();
                         });
    }
    QTextStream out(stdout);
    out << "stand-in-service listening on " << service.origin() << '\n'
        << "MAVELO_SERVICE_ROOT=" << service.root() << Qt::endl;
    return app.exec();
}
