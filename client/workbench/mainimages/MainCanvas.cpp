// The main-image canvas: which shot is active and which picture its card shows.

#include "workbench/model/WorkbenchModel.h"

QString WorkbenchModel::refSrc() const
{
    return m_refIndex >= 0 && m_refIndex < m_uploaded.size() ? m_uploaded.at(m_refIndex) : QString();
}

QString WorkbenchModel::resultSrc() const
{
    const auto found = m_generated.constFind(m_activeShot);
    return found == m_generated.cend() ? QString() : found->src.toString();
}

QString WorkbenchModel::canvasSrc() const
{
    if (m_canvasMode == QLatin1String("material"))
        return refSrc();
    const QString result = resultSrc();
    return result.isEmpty() ? refSrc() : result;
}

void WorkbenchModel::selectShot(int index)
{
    const auto found = m_generated.constFind(index);
    const bool hasResult = found != m_generated.cend() && !found->src.isEmpty();
    setActiveShot(index);
    setCanvasMode(hasResult ? QStringLiteral("result") : QStringLiteral("material"));
}
