#include "TestSupport.h"
#include "service/ServiceTransport.h"

#include "ClientTraffic.h"
#include "RunToEnd.h"
#include "StandInService.h"

#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

using Reply = StandInService::Reply;

class TestImageFetch : public QObject
{
    Q_OBJECT

    StandInService service;
    // Speaks TLS with the loopback certificate. Scheme-relative sources need it, as they must end
    // up on https.
    StandInService secure;
    // The manager of plain GETs, which image fetches go through.
    ClientTraffic traffic{ServiceTransport::networkManager()};

    std::optional<QString> fetch(const QString &source)
    {
        return QCoro::waitFor(ServiceTransport().fetchImageDataURL(source));
    }

private slots:
    void initTestCase()
    {
        QFile certFile(QFINDTESTDATA("tls/loopback-cert.pem"));
        QFile keyFile(QFINDTESTDATA("tls/loopback-key.pem"));
        QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        const QSslCertificate cert(certFile.readAll());
        const QSslKey key(keyFile.readAll(), QSsl::Rsa);
        QVERIFY(!cert.isNull() && !key.isNull());

        // Copied before the client's default is changed below, so the server's settings do not
        // carry the test's authority list.
        QSslConfiguration server = QSslConfiguration::defaultConfiguration();
        server.setLocalCertificate(cert);
        server.setPrivateKey(key);
        QVERIFY(secure.start(0, server));
        QVERIFY(service.start());

        // The client trusts the test's own authority; nothing is ignored.
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        // Replaces the whole authority list rather than adding to it. The server's certificate is
        // its own authority here, so the same file serves both sides.
        client.setCaCertificates({cert});
        QSslConfiguration::setDefaultConfiguration(client);
    }

    void init()
    {
        service.clearScripts();
        service.clearRequests();
        secure.clearRequests();
    }

    void sourcesAndMediaTypes_data()
    {
        QTest::addColumn<QString>("source"); // "@" stands for the service's origin
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QVariant>("result"); // QString or null for nothing

        // Eight bytes, hence twelve base64 characters, the last of them one "=" of padding.
        const QByteArray png("\x89PNG\r\n\x1a\n", 8);
        const QString pngBase64 = QString::fromLatin1(png.toBase64());
        QTest::newRow("image type with parameter")
            << "@/p.png" << Reply::file(png, "image/webp; q=1") << QVariant("data:image/webp;base64," + pngBase64);
        // The image type is matched by exact case. One that does not match is not an error: the
        // body is still encoded, under image/jpeg.
        QTest::newRow("type case matters")
            << "@/p.png" << Reply::file(png, "Image/PNG") << QVariant("data:image/jpeg;base64," + pngBase64);
        QTest::newRow("no type") << "@/p.png" << Reply::file(png, {})
                                 << QVariant("data:image/jpeg;base64," + pngBase64);
        // On a 200 the body is never judged by its content: even a page of HTML comes back
        // labelled as a JPEG.
        QTest::newRow("html page on 200")
            << "@/p.png" << Reply::file("<html/>", "text/html")
            << QVariant("data:image/jpeg;base64," + QString::fromLatin1(QByteArray("<html/>").toBase64()));
        // An empty body is still a success: the data URL ends at its comma, which differs from
        // getting nothing.
        QTest::newRow("empty body") << "@/p.png" << Reply::file({}, "image/png") << QVariant("data:image/png;base64,");
        // The empty part before the semicolon is passed over, and the first part with text in it
        // gives the type.
        QTest::newRow("leading semicolon")
            << "@/p.png" << Reply::file(png, ";image/gif") << QVariant("data:image/gif;base64," + pngBase64);
        QTest::newRow("404 error page") << "@/p.png" << Reply::raw(404, "<html>missing</html>", "text/html")
                                        << QVariant();
        // The status outweighs the type: an error reply gives nothing even when it carries an
        // image.
        QTest::newRow("500 with image type") << "@/p.png" << Reply::raw(500, png, "image/png") << QVariant();
        QTest::newRow("reset") << "@/p.png" << Reply::resetting() << QVariant();
        // U+3000, the ideographic space, is trimmed like the ASCII blanks.
        QTest::newRow("spaces and tabs around")
            << " \t@/p.png\u3000" << Reply::file(png, "image/png") << QVariant("data:image/png;base64," + pngBase64);
    }

    void sourcesAndMediaTypes()
    {
        QFETCH(QString, source);
        QFETCH(Reply, reply);
        QFETCH(QVariant, result);
        service.script("/p.png", reply);
        const auto dataUrl = fetch(source.replace("@", service.origin()));
        // A null QVariant in the row stands for std::nullopt, so this settles whether there is a
        // text to compare at all.
        QCOMPARE(dataUrl.has_value(), !result.isNull());
        if (dataUrl)
            QCOMPARE(*dataUrl, result.toString());
        const auto sent = service.requests().last();
        QCOMPARE(sent.method, "GET");
        // An image may sit on any host, so its request must not carry the seller's token.
        QVERIFY(!sent.hasHeader("authorization"));
        QVERIFY(!sent.hasHeader("content-type"));
    }

    void sourcesThatMakeNoRequest_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QVariant>("result");
        QTest::newRow("upper-case scheme") << "HTTP://@/p.png" << QVariant();
        // Unlike spaces and tabs, a line feed is not trimmed, and the address that still holds it
        // is refused.
        QTest::newRow("final line feed") << "http://@/p.png\n" << QVariant();
        QTest::newRow("other scheme") << "ftp://@/p.png" << QVariant();
        QTest::newRow("relative path") << "/p.png" << QVariant();
        QTest::newRow("empty") << "" << QVariant();
        // A data URL is handed back as it is, less the blanks around it.
        QTest::newRow("data url") << "  data:image/png;base64,AAAA\t" << QVariant("data:image/png;base64,AAAA");
        QTest::newRow("data url with line feed") << "data:x\n" << QVariant("data:x\n");
    }

    void sourcesThatMakeNoRequest()
    {
        QFETCH(QString, source);
        QFETCH(QVariant, result);
        // The path would answer with a good image, so a source let through by mistake shows up as
        // a result and as a recorded request.
        service.script("/p.png", Reply::file("x", "image/png"));
        const auto dataUrl = fetch(source.replace("@", QStringLiteral("127.0.0.1:%1").arg(service.port())));
        QCOMPARE(dataUrl.has_value(), !result.isNull());
        if (dataUrl)
            QCOMPARE(*dataUrl, result.toString());
        QVERIFY(service.requests().isEmpty());
    }

    void schemeRelativeSourcesUseHttps()
    {
        secure.script("/p.png", Reply::file("img", "image/png"));
        const QString source = QStringLiteral(" //127.0.0.1:%1/p.png\t").arg(secure.port());
        // The three bytes "img" encode to "aW1n", with no padding.
        QCOMPARE(fetch(source), std::optional<QString>("data:image/png;base64," + QByteArray("img").toBase64()));
        QCOMPARE(secure.requests().size(), 1);
        QCOMPARE(secure.requests().last().path, "/p.png");
    }

    // A download has a deadline for the whole of it, however its body
    // trickles in: the image deadline, or a sooner one the caller gives. One
    // that has passed sends nothing.
    void downloadsEndAtTheirDeadline_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<int>("settingMs"); // the image deadline set; 0: the default
        QTest::addColumn<int>("argumentMs"); // the caller's deadline; -1: none
        Reply trickled = Reply::file(QByteArray(4096, 'x'), "image/png");
        trickled.trickleMs = 20;
        QTest::newRow("trickled past the image deadline") << trickled << 200 << -1;
        QTest::newRow("no answer by the image deadline") << Reply::hanging() << 200 << -1;
        QTest::newRow("trickled past the caller's deadline") << trickled << 0 << 200;
        // An hour's image deadline cannot end this row in time; only the caller's 200 ms can.
        QTest::newRow("the caller's deadline sooner") << Reply::hanging() << 3600 * 1000 << 200;
        QTest::newRow("the caller's deadline passed") << Reply::file("img", "image/png") << 0 << 0;
    }

    void downloadsEndAtTheirDeadline()
    {
        QFETCH(Reply, reply);
        QFETCH(int, settingMs);
        QFETCH(int, argumentMs);
        ServiceTransport::setImageDeadline(std::chrono::milliseconds(settingMs));
        // The deadline is shared by all transports. The guard puts the default back even when a
        // failed check returns early.
        const auto restore = qScopeGuard([] { ServiceTransport::setImageDeadline(std::chrono::milliseconds(0)); });
        service.script("/slow.png", reply);
        // init() does not touch this record, so it is emptied here for made() and entry 0 to speak
        // of this row alone.
        traffic.clear();
        const std::optional<std::chrono::milliseconds> deadline =
            argumentMs < 0 ? std::nullopt : std::optional(std::chrono::milliseconds(argumentMs));

        // The task starts running at once, up to its first suspension, and is not awaited yet, so
        // the request can be watched while it is out.
        QCoro::Task<std::optional<QString>> fetching =
            ServiceTransport().fetchImageDataURL(service.url("/slow.png"), deadline);
        if (argumentMs == 0) {
            QCOMPARE(traffic.made(), 0);
        } else {
            // Runs the event loop while polling, for five seconds by default, so a deadline that
            // is ignored fails here.
            QTRY_VERIFY(traffic.cameBack("/slow.png", 0));
            QCOMPARE(traffic.error("/slow.png", 0), QNetworkReply::OperationCanceledError);
        }
        QCOMPARE(QCoro::waitFor(std::move(fetching)), std::nullopt);
    }

    // Every byte of a body of any length lands in the text, in the order it
    // came, however the body is cut into the pieces that arrive.
    void bodiesAreEncodedWhole_data()
    {
        QTest::addColumn<int>("size");
        // The length modulo 3 decides the padding: 1 byte ends in "==", 2 in "=", 3 in none. The
        // sizes cover each remainder, for short and for longer bodies.
        for (const int size : {1, 2, 3, 33, 34, 35, 36, 57, 58, 59, 4096, 1000 * 1000 + 1, 3 * 1024 * 1024 + 2})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }

    void bodiesAreEncodedWhole()
    {
        QFETCH(int, size);
        QByteArray body(size, Qt::Uninitialized);
        // Seeded with the size, so a failing row gets the same bytes on the next run.
        QRandomGenerator random(size);
        for (char &byte : body)
            byte = char(random.bounded(256));
        service.script("/p.png", Reply::file(body, "image/png"));
        const auto dataUrl = fetch(service.url("/p.png"));
        QVERIFY(dataUrl);
        QCOMPARE(*dataUrl, "data:image/png;base64," + QString::fromLatin1(body.toBase64()));
    }

    void bodiesOverTheCapGiveNothing()
    {
        const QByteArray atCap(ServiceTransport::maxImageBytes, 'x');
        service.script("/big.png", Reply::file(atCap, "image/png"));
        const auto whole = fetch(service.url("/big.png"));
        QVERIFY(whole);
        // Base64 gives four characters for every three bytes begun: 4 bytes make (4 + 2) / 3 * 4 =
        // 8. The cap counts the bytes of the body, not the longer text.
        QCOMPARE(whole->size(), QString("data:image/png;base64,").size() + (atCap.size() + 2) / 3 * 4);

        // One byte over the cap gives nothing at all, not a cut image.
        service.script("/big.png", Reply::file(atCap + 'x', "image/png"));
        QCOMPARE(fetch(service.url("/big.png")), std::nullopt);
    }
};

MAVELO_TEST_MAIN(TestImageFetch)
#include "tst_imagefetch.moc"
