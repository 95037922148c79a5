// The reference photos and the request body of a main image.

#include "workbench/model/WorkbenchModel.h"
#include "workbench/runs/ImageRequest.h"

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
    if (index < 0 || index >= m_uploaded.size())
        return;
    setRefIndex(index);
    setCompareMode(QStringLiteral("before"));
    setCanvasMode(QStringLiteral("material"));
}

QString WorkbenchModel::referenceName() const
{
    if (m_refIndex >= 0 && m_refIndex < m_uploaded.size())
        return QStringLiteral("参考图") + QString::number(m_refIndex + 1);
    return QStringLiteral("上传产品图");
}

QJsonObject WorkbenchModel::mainPayload(const QString &prompt, const QStringList &refs, int batchIndex,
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
    return imagePayload(request);
}
