// The image request body and the image read out of a reply.

#include "service/Outcome.h"
#include "workbench/pictures/PictureCheck.h"
#include "workbench/runs/ImageRequest.h"
#include "workbench/runs/JsonReply.h"
#include "workbench/runs/RequestBody.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QtConcurrent/QtConcurrentRun>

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

QCoro::Task<QString> sendImageRequest(BackendClient client, ImagePayload payload)
{
    auto made = jsonBodyAside([payload = std::move(payload)] { return payload.toJson(); });
    QByteArray body = co_await std::move(made);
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

QCoro::Task<ImageResult> requestImage(BackendClient client, ImagePayload payload, QString fallback)
{
    ImageResult result;
    auto sent = sendImageRequest(std::move(client), std::move(payload));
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
