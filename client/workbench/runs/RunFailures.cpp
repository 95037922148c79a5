#include "workbench/runs/RunFailures.h"

void RunFailures::add(const QString &item, const QString &reason)
{
    for (Group &group : m_groups) {
        if (group.reason == reason) {
            group.items.append(item);
            return;
        }
    }
    m_groups.append({reason, {item}});
}

QString RunFailures::appended(const Naming &naming) const
{
    QString text;
    for (const Group &group : m_groups) {
        text += QStringLiteral("；")
            + naming(group.items.first(qMin(group.items.size(), namedAtMost)), group.items.size())
            + QStringLiteral("失败");
        if (!group.reason.isEmpty())
            text += QStringLiteral("：") + group.reason;
    }
    return text;
}
