// The image request body, the reference photos and the image read out of a reply.

#include "workbench/mainimages/ImageRequest.h"
#include "service/Outcome.h"
#include "workbench/model/PictureCheck.h"
#include "workbench/model/WorkbenchModel.h"

#include <QJsonArray>

// Gives at most one photo: the selected one, or the first when the selection is out of range. With
// three photos and m_refIndex 5, the list holds photo 0; with no photos it is empty.
QStringList WorkbenchModel::referenceImages() const
{
    if (m_refIndex >= 0 && m_refIndex < m_uploaded.size())
        return {m_uploaded.at(m_refIndex)};
    if (!m_uploaded.isEmpty())
        return {m_uploaded.constFirst()};
    return {};
}

void WorkbenchModel::selectRef(int index)
{
    // An index outside the uploaded photos changes nothing, neither the selection nor the canvas.
    if (index < 0 || index >= m_uploaded.size())
        return;
    setRefIndex(index);
    setCompareMode(QStringLiteral("before"));
    setCanvasMode(QStringLiteral("material"));
}

QString WorkbenchModel::referenceName() const
{
    // The name counts from one, so index 0 reads 参考图1. Unlike referenceImages, an invalid
    // selection does not fall back to the first photo but gives the general text.
    if (m_refIndex >= 0 && m_refIndex < m_uploaded.size())
        return QStringLiteral("参考图") + QString::number(m_refIndex + 1);
    return QStringLiteral("上传产品图");
}

// Joins the request's own fields with four read from the model at the time of the call, so later
// edits to the product do not reach a body already built. Every key is present even when its value
// is empty.
QJsonObject WorkbenchModel::imagePayload(const ImageRequest &request) const
{
    return {
        {QStringLiteral("prompt"), request.prompt},
        {QStringLiteral("referenceImage"), request.referenceImage},
        {QStringLiteral("referenceImages"), QJsonArray::fromStringList(request.referenceImages)},
        {QStringLiteral("refStrength"), m_refStrength},
        {QStringLiteral("ratio"), request.ratio},
        {QStringLiteral("outputType"), request.outputType},
        {QStringLiteral("platform"), m_platform},
        {QStringLiteral("category"), m_category},
        {QStringLiteral("productName"), m_productName},
        {QStringLiteral("withText"), request.withText},
        {QStringLiteral("batchIndex"), request.batchIndex},
        {QStringLiteral("batchTotal"), request.batchTotal},
    };
}

QJsonObject WorkbenchModel::mainPayload(const QString &prompt, const QStringList &refs, int batchIndex,
                                        int batchTotal) const
{
    ImageRequest request;
    request.prompt = prompt;
    // Only a data URL goes under "referenceImage"; links travel in the list alone.
    for (const QString &ref : refs) {
        // The first data URL wins: for a link followed by data URLs A and B, "referenceImage" is A
        // and the list still carries all three. With links alone it stays empty.
        if (ref.startsWith(QLatin1String("data:"))) {
            request.referenceImage = ref;
            break;
        }
    }
    request.referenceImages = refs;
    request.ratio = m_mainRatio;
    request.outputType = QStringLiteral("main");
    request.withText = m_withText;
    request.batchIndex = batchIndex;
    request.batchTotal = batchTotal;
    return imagePayload(request);
}

QString WorkbenchModel::imageSrc(const QJsonObject &reply)
{
    // The keys are tried in this order, and one whose value is absent, null or not a string is
    // passed over. A reply with none of them gives an empty text.
    for (const QLatin1String key : {QLatin1String("dataUrl"), QLatin1String("imageUrl"), QLatin1String("url")}) {
        const QJsonValue value = reply.value(key);
        if (value.isString())
            return value.toString();
    }
    return {};
}

// The parameters are taken by value so that they live in the coroutine's frame across both waits.
// `fallback` is needed after each of them.
QCoro::Task<ImageResult> requestImage(SessionClient client, QJsonObject body, QString fallback)
{
    ImageResult result;
    const Outcome<QJsonObject> outcome = co_await settle(client.generateImage(std::move(body)));
    if (!outcome.value) {
        // The failure text comes from the outcome, with `fallback` handed along; the source stays
        // empty.
        result.failure = outcome.failureText(fallback);
        co_return result;
    }
    result.source = WorkbenchModel::imageSrc(*outcome.value);
    // A reply whose image is no usable picture fails like one without an image.
    if (!co_await PictureCheck::usable(result.source)) {
        // Cleared so that a result never carries both a source and a failure.
        result.source.clear();
        result.failure = fallback;
    }
    co_return result;
}
