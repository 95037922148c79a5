// Stopping the set run under way.

#include "workbench/model/WorkbenchModel.h"

#include "workbench/runs/ImageRuns.h"

// Takes the set run's kind from ImageRuns, clears the generating flag, then stops the work by
// kind; loadProduct shows the returned text unless it is empty, as with no run or a single main
// image.
QString WorkbenchModel::stopSetRun()
{
    const std::optional<ImageRuns::SetRun> kind = m_tools->runs()->takeSetRun();
    if (!kind)
        return {};
    m_tools->runs()->setGenerating(false);
    switch (*kind) {
    case ImageRuns::SetRun::WholeSet:
        return m_tools->mainImages()->stopWholeSet();
    case ImageRuns::SetRun::DetailSet: {
        // Stopping the queue also yields the finished count.
        const qsizetype done = m_tools->detail()->stopQueue();
        const qsizetype total = DetailTool::detailModules().size();
        return QStringLiteral("详情页已停止：已完成 %1/%2 张").arg(done).arg(total);
    }
    case ImageRuns::SetRun::OneMainImage:
        // Its image tells where it went when it comes.
        m_tools->runs()->stopProgressRamp();
        m_tools->runs()->setGenProgress(0);
        return {};
    }
    return {};
}
