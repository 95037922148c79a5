// The image request body and the image read out of a reply.

#include "service/Outcome.h"
#include "workbench/pictures/PictureCheck.h"
#include "workbench/runs/ImageRequest.h"
#include "workbench/runs/JsonReply.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <functional>
#include <variant>

namespace {

// Writes `text` at `out` as QJsonDocument writes it between its quotes, one
// byte a character, when it can be: false when a character of it needs
// escaping or is not printable ASCII (what was written then is of no use). A
// data URL's Base64 never does: its megabytes are read once, written as they
// are read, every character looked at without a branch so that the loop runs
// many at once.
bool writtenAsIs(char *out, QStringView text)
{
    bool escaped = false;
    const char16_t *in = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = in[i];
        escaped |= (u < 0x20) | (u >= 0x7f) | (u == u'"') | (u == u'\\');
        out[i] = char(u);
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
    // escapes what needs it; a long one is written as it is, unless it turns
    // out to need escaping (written).
    if (text.size() >= 1024)
        pieces.append(text);
    else
        pieces.append(valueText(text));
}

// The pieces written one after the other into one buffer of their size. A
// long text found to need escaping is handed to QJsonDocument in its piece,
// and the buffer written again.
QByteArray written(QList<Piece> &pieces)
{
    for (;;) {
        qsizetype size = 0;
        for (const Piece &piece : std::as_const(pieces))
            size += std::holds_alternative<QByteArray>(piece) ? std::get<QByteArray>(piece).size()
                                                              : std::get<QString>(piece).size() + 2;
        QByteArray body(size, Qt::Uninitialized);
        char *out = body.data();
        qsizetype escaped = -1;
        for (qsizetype i = 0; i < pieces.size() && escaped < 0; ++i) {
            if (const auto *bytes = std::get_if<QByteArray>(&pieces.at(i))) {
                out = std::copy(bytes->cbegin(), bytes->cend(), out);
                continue;
            }
            const QString &text = std::get<QString>(pieces.at(i));
            *out++ = '"';
            if (!writtenAsIs(out, text))
                escaped = i;
            out += text.size();
            *out++ = '"';
        }
        if (escaped < 0)
            return body;
        pieces[escaped] = valueText(std::get<QString>(pieces.at(escaped)));
    }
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

    return written(pieces);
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
