#include "workbench/sku/SkuTool.h"

#include "workbench/account/WorkbenchAccount.h"
#include "workbench/pictures/ExportFiles.h"
#include "workbench/text/WorkbenchText.h"
#include "workbench/runs/ImageRequest.h"
#include "workbench/runs/ImageRuns.h"
#include "prompt/PromptEngine.h"
#include "workbench/runs/PromptContext.h"
#include "workbench/runs/RunGuard.h"
#include "workbench/runs/RunLanding.h"
#include "workbench/runs/RunServices.h"

namespace {

const QString skuFailure = QStringLiteral("白底 SKU 图生成失败");

}

SkuTool::SkuTool(RunServices &services, const PromptContext &prompts, RunLanding &landing, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_prompts(prompts)
    , m_landing(landing)
{
    connect(this, &SkuTool::skuSelectedChanged, this, &SkuTool::skuSelectedMetaChanged);
    connect(this, &SkuTool::skuMetaChanged, this, &SkuTool::skuSelectedMetaChanged);
    connect(this, &SkuTool::skuListChanged, this, &SkuTool::skuFromChanged);
}

// Every assignment stores and announces, also an unchanged value.

void SkuTool::setSkuList(QStringList value)
{
    m_skuList = std::move(value);
    emit skuListChanged();
}

void SkuTool::setSkuSelected(QString value)
{
    m_skuSelected = std::move(value);
    emit skuSelectedChanged();
}

void SkuTool::setSkuGenerated(QMap<QString, GenImage> value)
{
    m_skuGenerated = std::move(value);
    emit skuGeneratedChanged();
}

void SkuTool::setSkuViewMode(QString value)
{
    m_skuViewMode = std::move(value);
    emit skuViewModeChanged();
}

void SkuTool::setSkuSliderPct(double value)
{
    m_skuSliderPct = value;
    emit skuSliderPctChanged();
}

void SkuTool::setSkuMeta(QMap<QString, SkuMeta> value)
{
    m_skuMeta = std::move(value);
    emit skuMetaChanged();
}

// Views of the maps for QML. The values are implicitly shared, so no image
// text is copied.

QVariantMap SkuTool::skuGeneratedView() const
{
    QVariantMap view;
    for (auto it = m_skuGenerated.cbegin(); it != m_skuGenerated.cend(); ++it)
        view.insert(it.key(), QVariant::fromValue(it.value()));
    return view;
}

QVariantMap SkuTool::skuMetaView() const
{
    QVariantMap view;
    for (auto it = m_skuMeta.cbegin(); it != m_skuMeta.cend(); ++it)
        view.insert(it.key(), QVariant::fromValue(it.value()));
    return view;
}

QString SkuTool::skuSelectedName() const
{
    return m_skuMeta.value(m_skuSelected).name;
}

QString SkuTool::skuSelectedPrice() const
{
    return m_skuMeta.value(m_skuSelected).price;
}

QString SkuTool::skuGeneratedSource(const QString &source) const
{
    return m_skuGenerated.value(source).src;
}

void SkuTool::takeCollected(QStringList pictures, QMap<QString, SkuMeta> meta)
{
    const QString first = pictures.value(0);
    setSkuList(std::move(pictures));
    setSkuSelected(first);
    setSkuMeta(std::move(meta));
    setSkuGenerated({});
    setSkuViewMode(QStringLiteral("before"));
    m_from.takeOpenProduct();
    emit skuFromChanged();
}

void SkuTool::setOpenProduct(const QString &offerId, const QString &name)
{
    m_from.setOpenProduct({offerId, m_landing.collectionsInto(offerId), name});
    emit skuFromChanged();
}

void SkuTool::selectSku(const QString &source)
{
    setSkuSelected(source);
    setSkuViewMode(m_skuGenerated.contains(source) ? QStringLiteral("compare") : QStringLiteral("before"));
}

void SkuTool::generateSkuWhite()
{
    if (m_skuSelected.isEmpty()) {
        emit toast(QStringLiteral("请先在上方选一张规格图"));
        return;
    }
    // Asked first: during a collection the SKU pictures on show are the
    // product left, which cannot be opened until the collection is in.
    const std::optional<BackendClient> client = m_services.imageRunClient(RunServices::Photos::NotNeeded);
    if (!client)
        return;
    // The request carries the SKU picture and the open product's name and
    // texts: with the pictures of another product it would draw one
    // product's name onto another's picture. Opening that product makes its
    // pictures the open product's again.
    if (const QString from = skuFrom(); !from.isEmpty()) {
        const QString name = m_from.name().isEmpty() ? QStringLiteral("商品") : m_from.name();
        emit toast(QStringLiteral("SKU 图") + from + QStringLiteral("，不是当前商品的；请先打开「") + name
                   + QStringLiteral("」再生成白底图"));
        return;
    }
    ImageRuns &runs = m_services.runs();
    runs.setGenerating(true);
    emit toast(QString());
    runs.startProgressRamp();
    m_services.account().reloadAfter(runSkuWhite(m_skuSelected, *client));
}

QCoro::Task<> SkuTool::runSkuWhite(QString skuKey, BackendClient client)
{
    const RunGuard guard(m_landing);
    const ServiceTransport transport = m_services.transport();
    // The prompt and the product's fields of the body are taken now, those of
    // the product whose SKU picture this is: the seller may open another
    // product while the picture downloads.
    const QVariantMap context = m_prompts.buildCtxRaw({.shotKey = QStringLiteral("white"),
                                                       .shotSub = QStringLiteral("白底SKU图"),
                                                       .withText = false,
                                                       .ratio = QStringLiteral("1:1"),
                                                       .refName = QStringLiteral("SKU规格图")});
    // An empty prompt (the scripts failed) is not sent: no points spent on it.
    const QString prompt = m_services.promptEngine().buildPrompt(context);
    ImageRequest request;
    request.prompt = prompt;
    request.ratio = QStringLiteral("1:1");
    request.outputType = QStringLiteral("sku");
    request.withText = false;
    ImagePayload payload = m_prompts.imagePayload(request);

    QString reference = skuKey;
    if (!skuKey.startsWith(QLatin1String("data:"))) {
        // A link whose download fails goes to the service as it is.
        const std::optional<QString> data = co_await transport.fetchImageDataURL(skuKey);
        if (data)
            reference = *data;
    }

    // The tool is the page's child: alive while the page is.
    if (!guard.alive())
        co_return;
    ImageResult result{QString(), skuFailure};
    if (!prompt.isEmpty()) {
        payload.request.referenceImage = reference;
        payload.request.referenceImages = {reference};
        auto making = imageRequestBody(std::move(payload));
        QByteArray body = co_await std::move(making);
        if (!guard.alive())
            co_return;
        co_await m_services.replaceAnswered();
        if (!guard.alive())
            co_return;
        // The till: a collection that began during the download (or has
        // emptied the SKU results since) leaves the picture no place:
        // nothing is sent for it.
        if (!m_services.mayStillSend(guard.skuKept())) {
            m_services.finishRampRun(false, true, QString());
            emit toast(m_services.notSentText(QStringLiteral("白底 SKU 图")));
            co_return;
        }
        // Out from here until it has come: a collection would leave it no place.
        const ResultsOut::Waiting waiting(m_whiteOut, [guard] { return guard.skuKept(); });
        result = co_await requestImage(client, std::move(body), skuFailure);
    }

    // Whatever product is open now: the result lands unless a collection
    // has emptied the SKU results since the press. A white image made and
    // paid for that has no place is told, not dropped without a word.
    if (!guard.alive())
        co_return;
    const bool kept = guard.skuKept();
    if (!m_services.finishRampRun(kept, !result.ok(), result.failure)) {
        if (!kept && result.ok())
            emit toast(QStringLiteral("白底 SKU 图已生成，但 SKU 图已随新采集的商品更换，这张白底图未保留"));
        co_return;
    }
    m_skuGenerated.insert(skuKey, GenImage(result.source));
    emit skuGeneratedChanged();
    setSkuViewMode(QStringLiteral("compare"));
    emit toast(QStringLiteral("白底 SKU 图已生成"));
}

void SkuTool::exportSkuImages()
{
    QList<ExportFiles::FolderItem> items;
    for (int i = 0; i < m_skuList.size(); ++i) {
        const auto found = m_skuGenerated.constFind(m_skuList.at(i));
        if (found != m_skuGenerated.constEnd())
            items.append({QStringLiteral("SKU") + QString::number(i + 1) + QStringLiteral("白底"), found->src});
    }
    if (items.isEmpty()) {
        emit toast(QStringLiteral("还没有已生成的 SKU 白底图，先生成再导出"));
        return;
    }
    // Named after the product the SKU pictures came from, whichever is open.
    ExportFiles::exportImageFolder(
        *this, [this](const QString &text) { emit toast(text); }, m_services.transport(), items,
        QStringLiteral("导出 SKU 白底图"), QStringLiteral("SKU白底_"), WorkbenchText::exportNamePart(m_from.name(), 16),
        QStringLiteral(" 张 SKU 白底图"));
}
