// The 3:4 campaign poster.

#include "workbench/runs/ImageRequest.h"
#include "workbench/runs/RunGuard.h"
#include "workbench/model/WorkbenchModel.h"
#include "workbench/runs/ImageRuns.h"

namespace {

// Runs one poster generation at a time on the model's shared run state. generatePoster refuses or
// marks the run as started, then hands over to runPoster, which builds the prompt, requests the
// picture and stores it.
const QString posterFailure = QStringLiteral("活动海报生成失败");

}

QString WorkbenchModel::posterCustomText() const
{
    // Stays in use when m_posterStyle matches no listed key.
    QString name = QStringLiteral("促销爆款");
    for (const PosterStyle &style : posterStyles()) {
        if (style.key == m_posterStyle) {
            name = style.name;
            break;
        }
    }
    QString text = QStringLiteral("活动海报风格【") + name + QStringLiteral("】：") + posterStyleDesc()
                   + QStringLiteral("；产品仍是画面主体、标题醒目、层次分明。");
    if (!m_customPrompt.isEmpty())
        text += QStringLiteral("额外要求：") + m_customPrompt;
    return text;
}

void WorkbenchModel::generatePoster()
{
    if (m_runs->generating())
        return;
    if (const std::optional<QString> refusal = photoRunRefusal()) {
        setToast(*refusal);
        return;
    }
    const std::optional<SessionClient> client = sessionClient();
    if (!client)
        return;
    // Set before the coroutine starts, so a second press during the request stops at the
    // generating() check.
    m_runs->setGenerating(true);
    setToast(QString());
    m_runs->startProgressRamp();
    m_account->reloadAfter(runPoster(*client));
}

// Takes the client by value: generatePoster's local copy is gone once this first suspends.
QCoro::Task<> WorkbenchModel::runPoster(SessionClient client)
{
    const RunGuard guard(*this);
    const QVariantMap context = buildCtxRaw(QString(), QStringLiteral("活动海报"), true, posterCustomText(), false,
                                            QStringLiteral("3:4"), referenceName());
    // An empty prompt (the scripts failed) is not sent: no points spent on it.
    const QString prompt = promptEngine().buildPrompt(context);
    // Starts out failed, so an empty prompt takes the same finishing path as a failed request.
    ImageResult result{QString(), posterFailure};
    if (!prompt.isEmpty()) {
        ImageRequest request;
        request.prompt = prompt;
        request.referenceImages = referenceImages();
        // value(0) gives an empty string when there are no reference images.
        request.referenceImage = request.referenceImages.value(0);
        request.ratio = QStringLiteral("3:4");
        request.outputType = QStringLiteral("poster");
        request.withText = true;
        const QJsonObject body = imagePayload(request);
        result = co_await requestImage(client, body, posterFailure);
    }

    // The poster belongs to no product: it lands whatever product is open now.
    if (!guard.alive() || !finishRampRun(true, !result.ok(), result.failure))
        co_return;
    setPosterImage(result.source);
    setToast(QStringLiteral("活动海报已生成"));
}
