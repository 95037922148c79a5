// Stopping the set run under way.

#include "workbench/model/WorkbenchModel.h"

#include "workbench/runs/ImageRuns.h"

QString WorkbenchModel::stopSetRun()
{
    const std::optional<ImageRuns::SetRun> kind = m_runs->takeSetRun();
    if (!kind)
        return {};
    m_runs->setGenerating(false);
    switch (*kind) {
    case ImageRuns::SetRun::WholeSet:
        return m_mainImages->stopWholeSet();
    case ImageRuns::SetRun::DetailSet: {
        const qsizetype done = m_detail->stopQueue();
        const qsizetype total = DetailTool::detailModules().size();
        return QStringLiteral("详情页已停止：已完成 %1/%2 张").arg(done).arg(total);
    }
    case ImageRuns::SetRun::OneMainImage:
        // Its image tells where it went when it comes.
        m_runs->stopProgressRamp();
        m_runs->setGenProgress(0);
        return {};
    }
    return {};
}
