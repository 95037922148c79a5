// The white-background SKU image of the selected SKU picture.

#include "workbench/runs/ImageRequest.h"
#include "workbench/runs/RunGuard.h"
#include "workbench/model/WorkbenchModel.h"
#include "workbench/runs/ImageRuns.h"

namespace {

const QString skuFailure = QStringLiteral("白底 SKU 图生成失败");

}

void WorkbenchModel::generateSkuWhite()
{
    if (m_skuSelected.isEmpty()) {
        setToast(QStringLiteral("请先在上方选一张规格图"));
        return;
    }
    if (m_runs->generating())
        return;
    if (!promptEngine().ready()) {
        setToast(QStringLiteral("提示词引擎未就绪"));
        return;
    }
    const std::optional<SessionClient> client = sessionClient();
    if (!client)
        return;
    m_runs->setGenerating(true);
    setToast(QString());
    m_runs->startProgressRamp();
    m_account->reloadAfter(runSkuWhite(m_skuSelected, *client));
}

QCoro::Task<> WorkbenchModel::runSkuWhite(QString skuKey, SessionClient client)
{
    const RunGuard guard(*this);
    const BackendClient backend = m_backend;
    QString reference = skuKey;
    if (!skuKey.startsWith(QLatin1String("data:"))) {
        // A link whose download fails goes to the service as it is.
        const std::optional<QString> data = co_await backend.fetchImageDataURL(skuKey);
        if (data)
            reference = *data;
    }

    if (!guard.alive())
        co_return;
    ImageResult result{QString(), skuFailure};
    // A collection that emptied the SKU results during the download leaves
    // the picture no place: nothing is sent for it.
    if (guard.skuKept()) {
        const QVariantMap context = buildCtxRaw(QStringLiteral("white"), QStringLiteral("白底SKU图"), false, QString(),
                                                false, QStringLiteral("1:1"), QStringLiteral("SKU规格图"));
        // An empty prompt (the scripts failed) is not sent: no points spent on it.
        const QString prompt = promptEngine().buildPrompt(context);
        if (!prompt.isEmpty()) {
            ImageRequest request;
            request.prompt = prompt;
            request.referenceImage = reference;
            request.referenceImages = {reference};
            request.ratio = QStringLiteral("1:1");
            request.outputType = QStringLiteral("sku");
            request.withText = false;
            const QJsonObject body = imagePayload(request);
            result = co_await requestImage(client, body, skuFailure);
        }
    }

    // Whatever product is open now: the result lands unless a collection
    // has emptied the SKU results since the press.
    if (!guard.alive() || !finishRampRun(guard.skuKept(), !result.ok(), result.failure))
        co_return;
    m_skuGenerated.insert(skuKey, GenImage(result.source));
    emit skuGeneratedChanged();
    setSkuViewMode(QStringLiteral("compare"));
    setToast(QStringLiteral("白底 SKU 图已生成"));
}
