// The image request body and the image read out of a reply.

#include "service/Outcome.h"
#include "workbench/pictures/PictureCheck.h"
#include "workbench/runs/ImageRequest.h"
#include "workbench/runs/JsonReply.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringEncoder>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <functional>
#include <variant>

namespace {

// A text that QJsonDocument writes as it is between its quotes: printable
// ASCII but '"' and '\\' (a data URL's Base64 always is).
bool writtenAsIs(QStringView text)
{
    // Every character looked at, without a branch: the loop runs many at once.
    bool escaped = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        escaped |= (u < 0x20) | (u >= 0x7f) | (u == u'"') | (u == u'\\');
    }
    return !escaped;
}

// A piece of the body: JSON text made by QJsonDocument, or a long text
// written as it is between quotes, straight from its characters.
using Piece = std::variant<QByteArray, QString>;

// The JSON text of one value as QJsonDocument writes it.
QByteArray valueText(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

void appendText(QList<Piece> &pieces, const QString &text)
{
    // Short texts (the prompt among them) are written by QJsonDocument, which
    // escapes what needs it; only a long one that needs nothing goes as it is.
    if (text.size() >= 1024 && writtenAsIs(text))
        pieces.append(text);
    else
        pieces.append(valueText(text));
}

} // namespace

QJsonObject ImagePayload::toJson() const
{
    return {
        {QStringLiteral("prompt"), request.prompt},
        {QStringLiteral("referenceImage"), request.referenceImage},
        {QStringLiteral("referenceImages"), QJsonArray::fromStringList(request.referenceImages)},
        {QStringLiteral("refStrength"), refStrength},
        {QStringLiteral("ratio"), request.ratio},
        {QStringLiteral("outputType"), request.outputType},
        {QStringLiteral("platform"), platform},
        {QStringLiteral("category"), category},
        {QStringLiteral("productName"), productName},
        {QStringLiteral("withText"), request.withText},
        {QStringLiteral("batchIndex"), request.batchIndex},
        {QStringLiteral("batchTotal"), request.batchTotal},
    };
}

QByteArray ImagePayload::toJsonText() const
{
    // The members as a QJsonObject holds and writes them: ordered by name.
    using Member = std::pair<QString, std::function<void(QList<Piece> &)>>;
    QList<Member> members{
        {QStringLiteral("prompt"), [this](QList<Piece> &out) { appendText(out, request.prompt); }},
        {QStringLiteral("referenceImage"), [this](QList<Piece> &out) { appendText(out, request.referenceImage); }},
        {QStringLiteral("referenceImages"),
         [this](QList<Piece> &out) {
             out.append(QByteArray("["));
             for (qsizetype i = 0; i < request.referenceImages.size(); ++i) {
                 if (i > 0)
                     out.append(QByteArray(","));
                 appendText(out, request.referenceImages.at(i));
             }
             out.append(QByteArray("]"));
         }},
        {QStringLiteral("refStrength"), [this](QList<Piece> &out) { out.append(valueText(refStrength)); }},
        {QStringLiteral("ratio"), [this](QList<Piece> &out) { appendText(out, request.ratio); }},
        {QStringLiteral("outputType"), [this](QList<Piece> &out) { appendText(out, request.outputType); }},
        {QStringLiteral("platform"), [this](QList<Piece> &out) { appendText(out, platform); }},
        {QStringLiteral("category"), [this](QList<Piece> &out) { appendText(out, category); }},
        {QStringLiteral("productName"), [this](QList<Piece> &out) { appendText(out, productName); }},
        {QStringLiteral("withText"), [this](QList<Piece> &out) { out.append(valueText(request.withText)); }},
        {QStringLiteral("batchIndex"), [this](QList<Piece> &out) { out.append(valueText(request.batchIndex)); }},
        {QStringLiteral("batchTotal"), [this](QList<Piece> &out) { out.append(valueText(request.batchTotal)); }},
    };
    std::sort(members.begin(), members.end(),
              [](const Member &a, const Member &b) { return a.first.compare(b.first) < 0; });

    QList<Piece> pieces;
    for (qsizetype i = 0; i < members.size(); ++i) {
        pieces.append((i == 0 ? QByteArray("{") : QByteArray(",")) + valueText(members.at(i).first) + ':');
        members.at(i).second(pieces);
    }
    pieces.append(QByteArray("}"));

    qsizetype size = 0;
    for (const Piece &piece : std::as_const(pieces))
        size += std::holds_alternative<QByteArray>(piece) ? std::get<QByteArray>(piece).size()
                                                          : std::get<QString>(piece).size() + 2;
    QByteArray body(size, Qt::Uninitialized);
    char *out = body.data();
    for (const Piece &piece : std::as_const(pieces)) {
        if (const auto *bytes = std::get_if<QByteArray>(&piece)) {
            out = std::copy(bytes->cbegin(), bytes->cend(), out);
            continue;
        }
        const QString &text = std::get<QString>(piece);
        *out++ = '"';
        QStringEncoder latin1(QStringConverter::Latin1);
        out = latin1.appendToBuffer(out, text);
        *out++ = '"';
    }
    return body;
}

QCoro::Task<QByteArray> imageRequestBody(ImagePayload payload)
{
    // The body is made on a worker: the main thread only waits.
    QFuture<QByteArray> made = QtConcurrent::run([payload = std::move(payload)] { return payload.toJsonText(); });
    co_return co_await made;
}

QCoro::Task<QString> sendImageBody(BackendClient client, QByteArray body)
{
    // Sent at once: the caller has just passed the till.
    auto sent = client.generateImage(std::move(body));
    QJsonObject reply = co_await std::move(sent);
    // The reply object is let go on the worker too, with the megabytes it holds.
    QFuture<QString> read = QtConcurrent::run(
        [](QJsonObject object) {
            QString source = JsonReply::imageSrc(object);
            object = QJsonObject();
            return source;
        },
        std::move(reply));
    co_return co_await read;
}

QCoro::Task<ImageResult> requestImage(BackendClient client, QByteArray body, QString fallback)
{
    ImageResult result;
    auto sent = sendImageBody(std::move(client), std::move(body));
    const Outcome<QString> outcome = co_await settle(std::move(sent));
    if (!outcome.value) {
        result.failure = outcome.failureText(fallback);
        co_return result;
    }
    result.source = *outcome.value;
    // A reply whose image is no usable picture fails like one without an image.
    if (!co_await PictureCheck::usable(result.source)) {
        result.source.clear();
        result.failure = fallback;
    }
    co_return result;
}
