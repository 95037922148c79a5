// The 3:4 campaign poster.

#include "workbench/mainimages/ImageRequest.h"
#include "workbench/mainimages/RunGuard.h"
#include "workbench/model/WorkbenchModel.h"

namespace {

const QString posterFailure = QStringLiteral("活动海报生成失败");

}

QString WorkbenchModel::posterCustomText() const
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
    if (!m_customPrompt.isEmpty())
        text += QStringLiteral("额外要求：") + m_customPrompt;
    return text;
}

void WorkbenchModel::generatePoster()
{
    if (m_generating)
        return;
    if (!promptEngine().ready()) {
        setToast(QStringLiteral("提示词引擎未就绪"));
        return;
    }
    if (m_uploaded.isEmpty()) {
        setToast(QStringLiteral("请先采集或上传商品素材"));
        return;
    }
    const QString token = m_store.token();
    if (token.isEmpty()) {
        setToast(QStringLiteral("请先登录卖家账号"));
        return;
    }
    setGenerating(true);
    setToast(QString());
    startProgressRamp();
    runPoster(token);
}

QCoro::Task<> WorkbenchModel::runPoster(QString token)
{
    const RunGuard guard(*this);
    const QVariantMap context = buildCtxRaw(QString(), QStringLiteral("活动海报"), true, posterCustomText(), false,
                                            QStringLiteral("3:4"), referenceName());
    const QString prompt = promptEngine().buildPrompt(context);
    QString source;
    QString failure;
    if (prompt.isEmpty()) {
        // The scripts failed: no request, no points spent.
        failure = posterFailure;
    } else {
        ImageRequest request;
        request.prompt = prompt;
        request.referenceImages = referenceImages();
        request.referenceImage = request.referenceImages.value(0);
        request.ratio = QStringLiteral("3:4");
        request.outputType = QStringLiteral("poster");
        request.withText = true;
        const QJsonObject body = imagePayload(request);
        const BackendClient backend = m_backend;
        try {
            const QJsonObject reply = co_await backend.generateImage(body, token);
            source = imageSrc(reply);
            if (source.isEmpty())
                failure = posterFailure;
        } catch (...) {
            failure = imageErrorText(std::current_exception(), posterFailure);
        }
    }

    if (!guard.alive())
        co_return;
    stopProgressRamp();
    setGenerating(false);
    if (!guard.holds()) {
        // Another product is open now: drop the result without a word.
        setGenProgress(0);
        co_return;
    }
    if (!failure.isNull()) {
        setGenProgress(0);
        setToast(failure);
        co_return;
    }
    setGenProgress(100);
    setPosterImage(source);
    setToast(QStringLiteral("活动海报已生成"));
}
