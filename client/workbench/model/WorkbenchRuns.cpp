// What the page gives every tool's runs: the reference photos, the checks and
// the end of a one-image run, the set runs and a product's title.

#include "workbench/model/WorkbenchModel.h"

#include "workbench/runs/ImageRuns.h"

QStringList WorkbenchModel::referenceImages() const
{
    if (m_refIndex >= 0 && m_refIndex < m_uploaded.size())
        return {m_uploaded.at(m_refIndex)};
    if (!m_uploaded.isEmpty())
        return {m_uploaded.constFirst()};
    return {};
}

QString WorkbenchModel::referenceName() const
{
    if (m_refIndex >= 0 && m_refIndex < m_uploaded.size())
        return QStringLiteral("参考图") + QString::number(m_refIndex + 1);
    return QStringLiteral("上传产品图");
}

bool WorkbenchModel::finishRampRun(bool kept, bool failed, const QString &failure)
{
    const bool stored = m_runs->finishRampRun(kept, failed);
    // A result with no place any more is dropped without a word.
    if (kept && failed)
        setToast(failure);
    return stored;
}

std::optional<QString> WorkbenchModel::photoRunRefusal() const
{
    if (!promptEngine().ready())
        return QStringLiteral("提示词引擎未就绪");
    if (m_uploaded.isEmpty())
        return QStringLiteral("请先采集或上传商品素材");
    if (!signedIn())
        return signInFirstText();
    return std::nullopt;
}

quint64 WorkbenchModel::beginSetRun(bool detail)
{
    m_setRun = ++m_setRunsStarted;
    m_setRunIsDetail = detail;
    return m_setRun;
}

QString WorkbenchModel::stopSetRun()
{
    if (m_setRun == 0)
        return {};
    const bool detail = m_setRunIsDetail;
    m_setRun = 0;
    m_runs->setGenerating(false);
    if (!detail)
        return m_mainImages->stopWholeSet();
    const qsizetype done = m_detail->stopQueue();
    const qsizetype total = DetailTool::detailModules().size();
    return QStringLiteral("详情页已停止：已完成 %1/%2 张").arg(done).arg(total);
}

QString WorkbenchModel::productTitleOf(const QString &offerId) const
{
    const ProductRow *row = m_productList->find(offerId);
    return row && !row->title.isEmpty() ? row->title : QStringLiteral("商品");
}
