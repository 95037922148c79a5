// The request body of a main image.

#include "workbench/mainimages/MainImageTool.h"

#include "workbench/runs/PromptContext.h"
#include "workbench/runs/ImageRequest.h"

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
