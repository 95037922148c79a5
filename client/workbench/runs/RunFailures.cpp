#include "workbench/runs/RunFailures.h"

#include "core/TextRules.h"

void RunFailures::add(const QString &item, const QString &fullReason)
{
    // One message among others, on one line; a reason of many words (a
    // service's whole error report) is cut, so the items after it still show
    // in the page's toast of a few lines.
    const QString said = TextRules::withoutControls(fullReason, TextRules::LineBreaks::Space).simplified();
    const QString reason = TextRules::graphemeCount(said) > reasonAtMost
        ? TextRules::leftGraphemes(said, reasonAtMost - 1) + QStringLiteral("…")
        : said;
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
