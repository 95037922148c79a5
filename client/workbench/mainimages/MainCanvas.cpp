// The main-image canvas: which shot and which photo are shown, and which
// picture the card shows.

#include "workbench/mainimages/MainImageTool.h"

#include "workbench/model/WorkbenchModel.h"

QString MainImageTool::refSrc() const
{
    const QStringList &photos = m_page.product()->uploaded();
    const int index = m_page.product()->refIndex();
    return index >= 0 && index < photos.size() ? photos.at(index) : QString();
}

QString MainImageTool::resultSrc() const
{
    const QMap<int, GenImage> &generated = m_page.product()->generated();
    const auto found = generated.constFind(m_page.product()->activeShot());
    return found == generated.cend() ? QString() : found->src.toString();
}

QString MainImageTool::canvasSrc() const
{
    if (m_page.product()->canvasMode() == QLatin1String("material"))
        return refSrc();
    const QString result = resultSrc();
    return result.isEmpty() ? refSrc() : result;
}

void MainImageTool::selectShot(int index)
{
    const QMap<int, GenImage> &generated = m_page.product()->generated();
    const auto found = generated.constFind(index);
    const bool hasResult = found != generated.cend() && !found->src.isEmpty();
    m_page.product()->setActiveShot(index);
    m_page.product()->setCanvasMode(hasResult ? QStringLiteral("result") : QStringLiteral("material"));
}

void MainImageTool::selectRef(int index)
{
    if (index < 0 || index >= m_page.product()->uploaded().size())
        return;
    m_page.product()->setRefIndex(index);
    m_page.product()->setCompareMode(QStringLiteral("before"));
    m_page.product()->setCanvasMode(QStringLiteral("material"));
}
