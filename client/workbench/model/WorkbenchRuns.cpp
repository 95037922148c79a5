// The set runs: their token, and stopping the one under way.

#include "workbench/model/WorkbenchModel.h"

#include "workbench/runs/ImageRuns.h"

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
