// The image request body and the image read out of a reply.

#include "service/Outcome.h"
#include "workbench/model/PictureCheck.h"
#include "workbench/model/WorkbenchModel.h"
#include "workbench/runs/ImageRequest.h"
#include "workbench/runs/ImageRuns.h"

#include <QJsonArray>

QJsonObject WorkbenchModel::imagePayload(const ImageRequest &request) const
{
    // The reference strength the seller set with the main images goes with every image.
    return {
        {QStringLiteral("prompt"), request.prompt},
        {QStringLiteral("referenceImage"), request.referenceImage},
        {QStringLiteral("referenceImages"), QJsonArray::fromStringList(request.referenceImages)},
        {QStringLiteral("refStrength"), m_mainImages->refStrength()},
        {QStringLiteral("ratio"), request.ratio},
        {QStringLiteral("outputType"), request.outputType},
        {QStringLiteral("platform"), m_platform},
        {QStringLiteral("category"), m_product->category()},
        {QStringLiteral("productName"), m_product->productName()},
        {QStringLiteral("withText"), request.withText},
        {QStringLiteral("batchIndex"), request.batchIndex},
        {QStringLiteral("batchTotal"), request.batchTotal},
    };
}

QCoro::Task<ImageResult> requestImage(SessionClient client, QJsonObject body, QString fallback)
{
    ImageResult result;
    const Outcome<QJsonObject> outcome = co_await settle(client.generateImage(std::move(body)));
    if (!outcome.value) {
        result.failure = outcome.failureText(fallback);
        co_return result;
    }
    result.source = ImageRuns::imageSrc(*outcome.value);
    // A reply whose image is no usable picture fails like one without an image.
    if (!co_await PictureCheck::usable(result.source)) {
        result.source.clear();
        result.failure = fallback;
    }
    co_return result;
}
