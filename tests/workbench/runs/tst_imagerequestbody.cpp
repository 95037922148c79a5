// The image request's body: written in one buffer, it is the very text
// QJsonDocument writes of the request's object, and that is what reaches the
// service.

#include "TestSupport.h"

#include "StandInService.h"
#include "service/BackendClient.h"
#include "service/Outcome.h"
#include "workbench/runs/ImageRequest.h"

#include <QJsonDocument>

namespace {

// A data URL of `bytes` bytes, as a photo is held.
QString dataUrl(qsizetype bytes, char fill)
{
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(QByteArray(bytes, fill).toBase64());
}

QByteArray writtenByQt(const ImagePayload &payload)
{
    return QJsonDocument(payload.toJson()).toJson(QJsonDocument::Compact);
}

} // namespace

Q_DECLARE_METATYPE(ImagePayload)

class TestImageRequestBody : public QObject
{
    Q_OBJECT

private slots:
    void bodyIsTheTextOfTheObject_data()
    {
        QTest::addColumn<ImagePayload>("payload");
        const QString photo = dataUrl(300 * 1024, 'p');
        const QString anchor = dataUrl(64 * 1024, 'a');
        ImagePayload plain;
        plain.request = {QStringLiteral("主图：白底\n\"大字\"\t\\ 质感"),
                         photo,
                         {photo, anchor},
                         QStringLiteral("3:4"),
                         QStringLiteral("main"),
                         false,
                         2,
                         5};
        plain.refStrength = 60;
        plain.platform = QStringLiteral("tiktok");
        plain.category = QStringLiteral("accessories");
        plain.productName = QStringLiteral("宽檐草帽 😀");
        QTest::newRow("photos and an earlier image") << plain;

        ImagePayload empty;
        QTest::newRow("nothing set") << empty;

        ImagePayload links = plain;
        links.request.referenceImage.clear();
        links.request.referenceImages = {QStringLiteral("https://x/1.jpg"), QStringLiteral("//cdn/2.png")};
        links.refStrength = -3;
        links.request.batchIndex = 1000000;
        QTest::newRow("links only") << links;

        // Long texts that need escaping, or are not ASCII, are written by
        // Qt as they were.
        ImagePayload escaped = plain;
        escaped.request.prompt = QString(2000, u'字') + QChar(0x2028) + QChar(0xd800) + QChar(0x7f) + QChar(0x01);
        escaped.request.referenceImage = photo + u'"';
        escaped.request.referenceImages = {photo + u'\\', QString(3000, u'x') + u'\n', photo + QChar(0xe9)};
        escaped.productName = QString(1500, u'\t');
        QTest::newRow("long texts that need escaping") << escaped;

        // Each long text with one character to escape, first, inside or last,
        // the first text of the body among them; the characters at the edges
        // of what needs escaping.
        ImagePayload one = plain;
        one.category = QChar(0x1f) + QString(1100, u'c');
        one.request.outputType = QString(600, u'o') + QChar(0x80) + QString(600, u'o');
        one.request.referenceImage = u'"' + photo;
        one.request.referenceImages = {photo.left(5000) + u'\\' + photo.mid(5000), photo};
        QTest::newRow("one character to escape in a long text") << one;
    }
    void bodyIsTheTextOfTheObject()
    {
        QFETCH(ImagePayload, payload);
        QCOMPARE(payload.toJsonText(), writtenByQt(payload));
    }

    // What the service receives is that text, byte for byte.
    void serviceReceivesTheText()
    {
        StandInService service;
        QVERIFY(service.start());
        service.scriptApi("/ai/image", StandInService::Reply::json(200, {{"dataUrl", "data:image/png;base64,QQ=="}}));
        ImagePayload payload;
        const QString photo = dataUrl(2 * 1024 * 1024, 'p');
        payload.request = {QStringLiteral("白底主图"), photo, {photo}, QStringLiteral("1:1"),
                           QStringLiteral("main"),     true,  1,       5};
        payload.productName = QStringLiteral("草帽");
        QByteArray body = QCoro::waitFor(imageRequestBody(payload));
        const Outcome<QString> sent = QCoro::waitFor(
            settle(sendImageBody(BackendClient(ServiceTransport(service.root()), QStringLiteral("T")), body)));
        QCOMPARE(sent.value, std::optional<QString>(QStringLiteral("data:image/png;base64,QQ==")));
        const QList<StandInService::Request> received = service.requestsTo("/mavelo-api/ai/image");
        QCOMPARE(received.size(), 1);
        QVERIFY(received.first().body == writtenByQt(payload));
    }
};

MAVELO_TEST_MAIN(TestImageRequestBody)
#include "tst_imagerequestbody.moc"
