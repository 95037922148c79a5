// What the page gives every tool's runs: the reference photos, the checks and
// the end of a one-image run and the set runs.

#include "workbench/model/WorkbenchModel.h"

#include "workbench/runs/ImageRuns.h"

QStringList WorkbenchModel::referenceImages() const
{
    const QList<ImageSource> &photos = m_product->photos();
    if (m_product->refIndex() >= 0 && m_product->refIndex() < photos.size())
        return {photos.at(m_product->refIndex()).toString()};
    if (!photos.isEmpty())
        return {photos.constFirst().toString()};
    return {};
}

QString WorkbenchModel::referenceName() const
{
    if (m_product->refIndex() >= 0 && m_product->refIndex() < m_product->photos().size())
        return QStringLiteral("参考图") + QString::number(m_product->refIndex() + 1);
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

std::optional<SessionClient> WorkbenchModel::photoRunClient()
{
    if (m_runs->generating())
        return std::nullopt;
    if (!promptEngine().ready()) {
        setToast(QStringLiteral("提示词引擎未就绪"));
        return std::nullopt;
    }
    if (m_product->photos().isEmpty()) {
        setToast(QStringLiteral("请先采集或上传商品素材"));
        return std::nullopt;
    }
    // Shows the sign-in toast when no one is signed in.
    return sessionClient();
}

quint64 WorkbenchModel::beginSetRun(SetRun kind)
{
    m_setRun = ++m_setRunsStarted;
    m_setRunKind = kind;
    return m_setRun;
}

QString WorkbenchModel::stopSetRun()
{
    if (m_setRun == 0)
        return {};
    m_setRun = 0;
    m_runs->setGenerating(false);
    switch (m_setRunKind) {
    case SetRun::WholeSet:
        return m_mainImages->stopWholeSet();
    case SetRun::DetailSet: {
        const qsizetype done = m_detail->stopQueue();
        const qsizetype total = DetailTool::detailModules().size();
        return QStringLiteral("详情页已停止：已完成 %1/%2 张").arg(done).arg(total);
    }
    case SetRun::OneMainImage:
        // Its image tells where it went when it comes.
        m_runs->stopProgressRamp();
        m_runs->setGenProgress(0);
        return {};
    }
    return {};
}
