// Platform and preset switches, derived texts and visual groups.

#include "workbench/model/WorkbenchModel.h"

#include "workbench/text/WorkbenchText.h"

#include <QVariantList>

// Everything that can refuse runs before the first assignment, so an early return leaves platform
// and images as they were. The shot set question is asked while the old platform is still in
// place, and its answer is kept for the reset at the end.
void WorkbenchModel::setPlatform(const QString &key)
{
    const bool changesSet = m_tools->mainImages()->changesShotSet(key, shopPreset());
    if (changesSet) {
        // The key itself stands in when no tab has it; "pdd" becomes 拼多多 in the question.
        QString name = key;
        for (const PlatformTab &tab : std::as_const(m_platforms)) {
            if (tab.key == key)
                name = tab.name;
        }
        if (!m_tools->mainImages()->mayChangeShotSet(QStringLiteral("切换到「") + name + QStringLiteral("」")))
            return;
    }
    assignPlatform(key);
    // The batch is cleared after the new platform is stored, so the reset runs under the new
    // setting.
    if (changesSet)
        m_tools->mainImages()->resetBatch();
}

void WorkbenchModel::toggleDomesticPreset()
{
    // An empty preset means none, so the toggle goes between "lunebo" and the empty text. The
    // order is the same as in setPlatform: ask, store, then reset.
    const QString next = luneboActive() ? QString() : QStringLiteral("lunebo");
    const bool changesSet = m_tools->mainImages()->changesShotSet(platform(), next);
    if (changesSet
        && !m_tools->mainImages()->mayChangeShotSet(next.isEmpty() ? QStringLiteral("关闭 Lunebo 预设")
                                                                   : QStringLiteral("套用 Lunebo 预设")))
        return;
    setShopPreset(next);
    if (changesSet)
        m_tools->mainImages()->resetBatch();
}

namespace {
// Used whatever preset the shop has, so the group list and the matched key exist even with Lunebo
// off; the name and palette check luneboActive themselves.
const QString groupPreset = QStringLiteral("lunebo");
}

void WorkbenchModel::usePromptEngine(PromptEngine &engine)
{
    m_tools->services().usePromptEngine(engine);
    // One emit is enough: announceDerivedValues makes visualGroupChanged follow it, which
    // refreshes key, name and palette.
    emit visualGroupsChanged();
}

QList<VisualGroup> WorkbenchModel::visualGroups() const
{
    return promptEngine().visualGroups(groupPreset);
}

QString WorkbenchModel::matchedGroupKey() const
{
    // A group set on the product wins over matching and is returned without being looked up in the
    // list.
    if (!m_tools->product()->linkGroup().isEmpty())
        return m_tools->product()->linkGroup();
    const std::optional<VisualGroup> match = promptEngine().matchGroup(
        groupPreset, m_tools->product()->productName() + QLatin1Char(' ') + m_tools->product()->title());
    return match ? match->key : QString();
}

QString WorkbenchModel::visualGroupName() const
{
    if (!luneboActive())
        return {};
    const QString key = matchedGroupKey();
    for (const VisualGroup &group : visualGroups()) {
        if (group.key == key)
            return group.name;
    }
    // Reached when nothing matched or the link group's key is not in the engine's list.
    return {};
}

std::optional<VisualGroupPalette> WorkbenchModel::visualGroupPalette() const
{
    if (!luneboActive())
        return std::nullopt;
    const QString key = matchedGroupKey();
    if (key.isEmpty())
        return std::nullopt;
    return promptEngine().visualGroupInfo(groupPreset, key);
}

QVariant WorkbenchModel::visualGroupPaletteView() const
{
    const std::optional<VisualGroupPalette> palette = visualGroupPalette();
    // No palette becomes an invalid QVariant instead of a default-built palette.
    return palette ? QVariant::fromValue(*palette) : QVariant();
}

void WorkbenchModel::cycleLinkGroup()
{
    const QList<VisualGroup> groups = visualGroups();
    if (groups.isEmpty())
        return;
    QString current = matchedGroupKey();
    // With no match the first group counts as current, so with three groups the first call picks
    // index 1.
    if (current.isEmpty())
        current = groups.first().key;
    qsizetype position = 0;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (groups.at(i).key == current) {
            position = i;
            break;
        }
    }
    // The modulo wraps the end: with four groups, position 3 goes to 0, and a single group stays
    // itself. Setting the link group also ends automatic matching, as matchedGroupKey then returns
    // it directly.
    m_tools->product()->setLinkGroup(groups.at((position + 1) % groups.size()).key);
    for (const VisualGroup &group : groups) {
        if (group.key == m_tools->product()->linkGroup()) {
            setToast(QStringLiteral("本链接视觉组已切换：") + group.name);
            break;
        }
    }
}
