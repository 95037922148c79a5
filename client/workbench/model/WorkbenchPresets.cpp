// Platform and preset switches, derived texts, visual groups and the prompt
// context.

#include "workbench/model/WorkbenchModel.h"

#include "workbench/text/WorkbenchText.h"

#include <QVariantList>

bool WorkbenchModel::luneboActive() const
{
    return m_shopPreset == QLatin1String("lunebo");
}

bool WorkbenchModel::isTikTok() const
{
    return m_platform == QLatin1String("tiktok");
}

void WorkbenchModel::setPlatform(const QString &key)
{
    const bool changesSet = m_mainImages->changesShotSet(key, m_shopPreset);
    if (changesSet) {
        QString name = key;
        for (const PlatformTab &tab : std::as_const(m_platforms)) {
            if (tab.key == key)
                name = tab.name;
        }
        if (!m_mainImages->mayClearMainImages(QStringLiteral("切换到「") + name + QStringLiteral("」")))
            return;
    }
    assignPlatform(key);
    if (changesSet)
        m_mainImages->resetBatch();
}

void WorkbenchModel::toggleDomesticPreset()
{
    const QString next = luneboActive() ? QString() : QStringLiteral("lunebo");
    const bool changesSet = m_mainImages->changesShotSet(m_platform, next);
    if (changesSet
        && !m_mainImages->mayClearMainImages(next.isEmpty() ? QStringLiteral("关闭 Lunebo 预设")
                                                            : QStringLiteral("套用 Lunebo 预设")))
        return;
    setShopPreset(next);
    if (changesSet)
        m_mainImages->resetBatch();
}

QVariantMap WorkbenchModel::buildCtxRaw(const QString &shotKey, const QString &shotSub, bool withText,
                                        const QString &custom, bool hasAnchor, const QString &ratio,
                                        const QString &refName) const
{
    const QStringList sellingPoints = m_product->points();
    const QString empty;

    const QVariantMap breakdown{
        {QStringLiteral("productName"), m_product->productName()},
        {QStringLiteral("proof"), m_product->proof().isEmpty() ? sellingPoints.join(QStringLiteral(" · ")) : m_product->proof()},
        {QStringLiteral("productLook"), empty},
        {QStringLiteral("audience"), empty},
        {QStringLiteral("pain"), empty},
        {QStringLiteral("scene"), empty},
        {QStringLiteral("tone"), empty},
        {QStringLiteral("constraint"), empty},
    };

    QVariantList pointItems;
    pointItems.reserve(sellingPoints.size());
    for (const QString &point : sellingPoints)
        pointItems << QVariantMap{{QStringLiteral("text"), point}};
    const QVariantMap copy{
        {QStringLiteral("productTitle"), m_product->productName()},
        {QStringLiteral("title"), m_product->title()},
        {QStringLiteral("subtitle"), m_product->subtitle()},
        {QStringLiteral("points"), pointItems},
        {QStringLiteral("core"), empty},
        {QStringLiteral("bottomBar"), empty},
        {QStringLiteral("smallTag"), empty},
    };

    // The main-image tool's reference settings go with every tool's prompt.
    const MainImageTool &main = *m_mainImages;
    const KeepOption keep = main.keepObj();
    return QVariantMap{
        {QStringLiteral("breakdown"), breakdown},
        {QStringLiteral("copy"), copy},
        {QStringLiteral("categoryKey"), m_product->category()},
        {QStringLiteral("platformKey"), m_platform},
        {QStringLiteral("compKey"), m_comp},
        {QStringLiteral("mainRatio"), ratio},
        {QStringLiteral("copyPoints"), sellingPoints},
        {QStringLiteral("copyTitle"), m_product->title()},
        {QStringLiteral("copySubtitle"), m_product->subtitle()},
        {QStringLiteral("custom"), custom},
        {QStringLiteral("refStrength"), main.refStrength()},
        {QStringLiteral("keep"), QVariantMap{{QStringLiteral("prompt"), keep.prompt}, {QStringLiteral("en"), keep.en}}},
        {QStringLiteral("isSellingPointShot"), shotKey == QLatin1String("selling")},
        {QStringLiteral("shotKey"), shotKey},
        {QStringLiteral("shopPresetKey"), m_shopPreset},
        {QStringLiteral("linkGroupKey"), m_product->linkGroup()},
        {QStringLiteral("hasStyleAnchor"), hasAnchor},
        {QStringLiteral("shotSub"), shotSub},
        {QStringLiteral("refName"), refName},
        {QStringLiteral("withText"), withText},
        {QStringLiteral("tkUGC"), main.tkUGC()},
    };
}

namespace {
const QString groupPreset = QStringLiteral("lunebo");
}

PromptEngine &WorkbenchModel::promptEngine() const
{
    return m_promptEngine ? *m_promptEngine : PromptEngine::shared();
}

void WorkbenchModel::usePromptEngine(PromptEngine &engine)
{
    m_promptEngine = &engine;
    emit visualGroupsChanged();
}

QList<VisualGroup> WorkbenchModel::visualGroups() const
{
    return promptEngine().visualGroups(groupPreset);
}

QString WorkbenchModel::matchedGroupKey() const
{
    if (!m_product->linkGroup().isEmpty())
        return m_product->linkGroup();
    const std::optional<VisualGroup> match =
        promptEngine().matchGroup(groupPreset, m_product->productName() + QLatin1Char(' ') + m_product->title());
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
    return palette ? QVariant::fromValue(*palette) : QVariant();
}

void WorkbenchModel::cycleLinkGroup()
{
    const QList<VisualGroup> groups = visualGroups();
    if (groups.isEmpty())
        return;
    QString current = matchedGroupKey();
    if (current.isEmpty())
        current = groups.first().key;
    qsizetype position = 0;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (groups.at(i).key == current) {
            position = i;
            break;
        }
    }
    m_product->setLinkGroup(groups.at((position + 1) % groups.size()).key);
    for (const VisualGroup &group : groups) {
        if (group.key == m_product->linkGroup()) {
            setToast(QStringLiteral("本链接视觉组已切换：") + group.name);
            break;
        }
    }
}
