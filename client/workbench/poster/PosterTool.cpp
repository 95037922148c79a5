#include "workbench/poster/PosterTool.h"

#include "core/FileDialogs.h"
#include "workbench/account/WorkbenchAccount.h"
#include "prompt/PromptEngine.h"
#include "workbench/pictures/ExportFiles.h"
#include "workbench/runs/ImageRequest.h"
#include "workbench/runs/ImageRuns.h"
#include "workbench/runs/PromptContext.h"
#include "workbench/runs/RunGuard.h"
#include "workbench/runs/RunLanding.h"
#include "workbench/runs/RunServices.h"
#include "workbench/text/WorkbenchText.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString posterFailure = QStringLiteral("活动海报生成失败");

QCoro::Task<> writePoster(QPointer<PosterTool> tool, ServiceTransport transport, QString source, QString path)
{
    const ExportFiles::Underway underway(path);
    const std::optional<RawImage> raw = co_await ExportFiles::imageBytes(transport, source);
    // Made PNG and written on a worker: the window goes on drawing meanwhile.
    bool written = false;
    if (raw) {
        co_await underway.turn();
        written = co_await QtConcurrent::run(ExportFiles::workers(), &ExportFiles::writeAsPng, path, raw->bytes);
    }
    if (!tool)
        co_return;
    if (!written) {
        emit tool->toast(QStringLiteral("导出失败"));
        co_return;
    }
    ExportFiles::showExported(
        *tool, [tool](const QString &text) { emit tool->toast(text); }, QStringLiteral("海报已导出"), path, false);
}

}

PosterTool::PosterTool(RunServices &services, const PromptContext &prompts, RunLanding &landing, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_prompts(prompts)
    , m_landing(landing)
{
    connect(this, &PosterTool::posterStyleChanged, this, &PosterTool::posterStyleDescChanged);
    connect(this, &PosterTool::posterImageChanged, this, &PosterTool::posterFromChanged);
}

void PosterTool::setPosterStyle(QString value)
{
    m_posterStyle = std::move(value);
    emit posterStyleChanged();
}

void PosterTool::setPosterImage(QString value, const PictureOrigin::Product &madeFor)
{
    m_from.take(madeFor);
    m_posterImage = std::move(value);
    emit posterImageChanged();
}

void PosterTool::setOpenProduct(const QString &offerId, const QString &name)
{
    m_from.setOpenProduct({offerId, m_landing.collectionsInto(offerId), name});
    emit posterFromChanged();
}

const QList<PosterStyle> &PosterTool::posterStyles()
{
    static const QList<PosterStyle> table = {
        PosterStyle(QStringLiteral("promo"), QStringLiteral("促销爆款"),
                    QStringLiteral("国内转化强利益点，暖橙促销氛围，标题醒目、利益点突出")),
        PosterStyle(QStringLiteral("clean"), QStringLiteral("清新简约"),
                    QStringLiteral("跨境 Listing 少字高级，大量干净留白、克制简约")),
        PosterStyle(QStringLiteral("dark"), QStringLiteral("质感暗调"),
                    QStringLiteral("高客单品牌感，暗调背景、质感光影、高级氛围")),
        PosterStyle(QStringLiteral("vivid"), QStringLiteral("活力撞色"),
                    QStringLiteral("短视频封面强停留，高饱和撞色、强视觉冲击")),
    };
    return table;
}

QString PosterTool::posterStyleDesc() const
{
    for (const PosterStyle &style : posterStyles()) {
        if (style.key == m_posterStyle)
            return style.desc;
    }
    return posterStyles().first().desc;
}

QString PosterTool::posterCustomText() const
{
    QString name = QStringLiteral("促销爆款");
    for (const PosterStyle &style : posterStyles()) {
        if (style.key == m_posterStyle) {
            name = style.name;
            break;
        }
    }
    QString text = QStringLiteral("活动海报风格【") + name + QStringLiteral("】：") + posterStyleDesc()
        + QStringLiteral("；产品仍是画面主体、标题醒目、层次分明。");
    const QString custom = m_prompts.mainSettings().customPrompt;
    if (!custom.isEmpty())
        text += QStringLiteral("额外要求：") + custom;
    return text;
}

void PosterTool::generatePoster()
{
    const std::optional<BackendClient> client = m_services.imageRunClient(RunServices::Photos::CollectOrUpload);
    if (!client)
        return;
    ImageRuns &runs = m_services.runs();
    runs.setGenerating(true);
    emit toast(QString());
    runs.startProgressRamp();
    m_services.account().reloadAfter(runPoster(*client));
}

QCoro::Task<> PosterTool::runPoster(BackendClient client)
{
    const RunGuard guard(m_landing);
    // The poster is made from the open product's texts and photos: it is that
    // product's, whichever product is open when it lands.
    const PictureOrigin::Product madeFor = m_from.openProduct();
    // Its texts, photos and prompt are taken now, all of the product it is
    // made for: the seller may open another one while its photos are checked.
    const QVariantMap context = m_prompts.buildCtxRaw({.shotSub = QStringLiteral("活动海报"),
                                                       .withText = true,
                                                       .custom = posterCustomText(),
                                                       .ratio = QStringLiteral("3:4"),
                                                       .refName = m_prompts.referenceName()});
    // An empty prompt (the scripts failed) is not sent: no points spent on it.
    const QString prompt = m_services.promptEngine().buildPrompt(context);
    ImageRequest request;
    request.prompt = prompt;
    request.referenceImages = m_prompts.referenceImages();
    request.referenceImage = request.referenceImages.value(0);
    request.ratio = QStringLiteral("3:4");
    request.outputType = QStringLiteral("poster");
    request.withText = true;
    const ImagePayload payload = m_prompts.imagePayload(request);
    // The reference photo is checked whole before anything is sent: no
    // poster is paid for that is made of a photo cut short.
    using Check = PromptContext::CheckedReferences::Check;
    auto checking = PromptContext::checkWhole(request.referenceImages, guard);
    const Check check = co_await std::move(checking);
    if (check == Check::Gone)
        co_return;
    if (check == Check::Broken) {
        m_services.finishRampRun(true, true, PromptContext::unreadableReferenceText(QStringLiteral("活动海报")));
        co_return;
    }
    ImageResult result{QString(), posterFailure};
    if (!prompt.isEmpty()) {
        auto making = imageRequestBody(payload);
        QByteArray body = co_await std::move(making);
        // The tool is the page's child: alive while the page is.
        if (!guard.alive())
            co_return;
        co_await m_services.replaceAnswered();
        // The till: a collection may have begun while the photo was checked
        // and the body made. The poster belongs to no product: nothing else
        // keeps it from its place.
        if (!guard.alive())
            co_return;
        if (!m_services.mayStillSend(true)) {
            m_services.finishRampRun(false, true, QString());
            emit toast(m_services.notSentText(QStringLiteral("活动海报")));
            co_return;
        }
        result = co_await requestImage(client, std::move(body), posterFailure);
    }

    // The poster belongs to no product: it lands whatever product is open now.
    // The tool is the page's child: alive while the page is.
    if (!guard.alive() || !m_services.finishRampRun(true, !result.ok(), result.failure))
        co_return;
    setPosterImage(result.source, madeFor);
    emit toast(QStringLiteral("活动海报已生成"));
}

void PosterTool::exportPoster()
{
    const QString poster = m_posterImage;
    const bool link = !poster.startsWith(QLatin1String("data:"))
        && (poster.startsWith(QLatin1String("http")) || poster.startsWith(QLatin1String("//")));
    if (!RawImage::isSource(poster) && !link) {
        emit toast(QStringLiteral("还没有海报，先生成再导出"));
        return;
    }
    FileDialogs::SaveRequest request;
    request.title = QStringLiteral("导出活动海报");
    // Named after the product the poster was made for, whichever is open.
    request.suggestedName =
        QStringLiteral("活动海报_") + WorkbenchText::exportNamePart(m_from.name(), 16) + QStringLiteral(".png");
    request.nameFilter = QStringLiteral("PNG 图片 (*.png)");
    request.suffix = QStringLiteral("png");
    const QPointer<PosterTool> self(this);
    const std::optional<QString> path = FileDialogs::current().saveFile(request);
    if (!self || !path || path->isEmpty())
        return;
    writePoster(self, m_services.transport(), poster, *path);
}
