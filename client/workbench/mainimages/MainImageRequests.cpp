// The checks before a main-image run and the request body of a main image.

#include "workbench/mainimages/MainImageTool.h"

#include "prompt/PromptEngine.h"
#include "workbench/product/WorkbenchProduct.h"
#include "workbench/runs/PromptContext.h"
#include "workbench/runs/RunServices.h"
#include "workbench/runs/ImageRequest.h"

std::optional<QString> MainImageTool::preflight() const
{
    if (!m_services.promptEngine().ready())
        return QStringLiteral("提示词引擎未就绪");
    if (m_product.photos().isEmpty())
        return QStringLiteral("请先上传商品素材");
    if (!m_services.signedIn())
        return RunServices::signInFirstText();
    return std::nullopt;
}

ImagePayload MainImageTool::mainPayload(const QString &prompt, const QStringList &refs, int batchIndex,
                                       int batchTotal) const
{
    ImageRequest request;
    request.prompt = prompt;
    // Only a data URL goes under "referenceImage"; links travel in the list alone.
    for (const QString &ref : refs) {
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
    return m_prompts.imagePayload(request);
}
