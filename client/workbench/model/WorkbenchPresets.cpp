// Shot presets, platform sets, derived texts and the prompt context.

#include "workbench/model/WorkbenchModel.h"

#include "core/Questions.h"

#include "workbench/model/WorkbenchText.h"

#include <QVariantList>

const QList<Shot> &WorkbenchModel::defaultShots()
{
    static const QList<Shot> table = {
        Shot(QStringLiteral("selling"), QStringLiteral("主图①"), QStringLiteral("卖点主图")),
        Shot(QStringLiteral("scene"), QStringLiteral("主图②"), QStringLiteral("场景实拍")),
        Shot(QStringLiteral("detail"), QStringLiteral("主图③"), QStringLiteral("细节特写")),
        Shot(QStringLiteral("size"), QStringLiteral("主图④"), QStringLiteral("尺码参数")),
        Shot(QStringLiteral("white"), QStringLiteral("主图⑤"), QStringLiteral("白底图")),
        Shot(QStringLiteral("selling"), QStringLiteral("卖点图"), QStringLiteral("主推大图")),
    };
    return table;
}

const QList<Shot> &WorkbenchModel::domesticShots()
{
    static const QList<Shot> table = {
        Shot(QStringLiteral("heroClick"), QStringLiteral("主图①"), QStringLiteral("搜索点击首图")),
        Shot(QStringLiteral("scene"), QStringLiteral("主图②"), QStringLiteral("场景种草图")),
        Shot(QStringLiteral("sellPoints"), QStringLiteral("主图③"), QStringLiteral("核心卖点图")),
        Shot(QStringLiteral("trustShot"), QStringLiteral("主图④"), QStringLiteral("细节信任图")),
        Shot(QStringLiteral("white"), QStringLiteral("主图⑤"), QStringLiteral("白底确认图")),
    };
    return table;
}

const QList<Shot> &WorkbenchModel::tiktokShots()
{
    static const QList<Shot> table = {
        Shot(QStringLiteral("white"), QStringLiteral("主图①"), QStringLiteral("白底首图")),
        Shot(QStringLiteral("scene"), QStringLiteral("主图②"), QStringLiteral("生活场景")),
        Shot(QStringLiteral("selling"), QStringLiteral("主图③"), QStringLiteral("核心卖点")),
        Shot(QStringLiteral("detail"), QStringLiteral("主图④"), QStringLiteral("细节特写")),
        Shot(QStringLiteral("scene"), QStringLiteral("主图⑤"), QStringLiteral("使用场景")),
        Shot(QStringLiteral("selling"), QStringLiteral("主图⑥"), QStringLiteral("卖点补充")),
        Shot(QStringLiteral("detail"), QStringLiteral("主图⑦"), QStringLiteral("材质工艺")),
        Shot(QStringLiteral("size"), QStringLiteral("主图⑧"), QStringLiteral("尺寸参数")),
        Shot(QStringLiteral("white"), QStringLiteral("主图⑨"), QStringLiteral("白底展示")),
    };
    return table;
}

const QList<KeepOption> &WorkbenchModel::keepOptions()
{
    static const QList<KeepOption> table = {
        KeepOption(QStringLiteral("product"), QStringLiteral("锁定产品"), QStringLiteral("外观/颜色/材质保持一致"),
                   QStringLiteral("完整保留产品的外观、颜色、材质、结构、真实佩戴/使用关系；若参考图没有真实品牌标识，"
                                  "不要新增LOGO或水印，仅优化画面质感、背景干净度和主图排版，"),
                   QStringLiteral("Keep the product appearance, color, material, structure and real wearing/usage "
                                  "relationship identical to the reference. Do not add any fake logo or watermark if "
                                  "no real brand mark is visible; only improve image quality, clean background and "
                                  "listing layout.")),
        KeepOption(QStringLiteral("shape"), QStringLiteral("保留版型"), QStringLiteral("保留轮廓版型，可微调光影"),
                   QStringLiteral("保留产品的轮廓、版型与比例，可轻微优化材质质感与光影表现，"),
                   QStringLiteral("Keep the product outline, shape and proportions from the reference; you may "
                                  "slightly refine material and lighting.")),
        KeepOption(QStringLiteral("compose"), QStringLiteral("仅参考构图"), QStringLiteral("借用角度构图，重精修产品"),
                   QStringLiteral("以参考图的角度与构图为参考，重新精修产品的商业摄影表现，"),
                   QStringLiteral("Use the reference only for composition and angle, and re-render a refined "
                                  "commercial product shot.")),
    };
    return table;
}

bool WorkbenchModel::luneboActive() const
{
    return m_shopPreset == QLatin1String("lunebo");
}

bool WorkbenchModel::isTikTok() const
{
    return m_platform == QLatin1String("tiktok");
}

bool WorkbenchModel::isDomesticFive() const
{
    return luneboActive()
        && (m_platform == QLatin1String("taobao") || m_platform == QLatin1String("pdd")
            || m_platform == QLatin1String("douyin"));
}

const QList<Shot> &WorkbenchModel::shotsFor(const QString &platform, const QString &preset)
{
    if (platform == QLatin1String("tiktok"))
        return tiktokShots();
    if (preset == QLatin1String("lunebo")
        && (platform == QLatin1String("taobao") || platform == QLatin1String("pdd")
            || platform == QLatin1String("douyin")))
        return domesticShots();
    return defaultShots();
}

const QList<Shot> &WorkbenchModel::shots() const
{
    return shotsFor(m_platform, m_shopPreset);
}

Shot WorkbenchModel::curShot() const
{
    const QList<Shot> &set = shots();
    return m_activeShot >= 0 && m_activeShot < set.size() ? set.at(m_activeShot) : set.first();
}

QString WorkbenchModel::signatureOf(const QList<Shot> &set)
{
    QStringList items;
    for (const Shot &shot : set)
        items << shot.key + QLatin1Char('|') + shot.sub;
    return items.join(QLatin1Char(','));
}

QString WorkbenchModel::shotSignature() const
{
    return signatureOf(shots());
}

QString WorkbenchModel::filmstripHint() const
{
    return QString::number(mainCount())
        + (isTikTok() ? QStringLiteral(" 张 · TikTok 跨境套图 · 首图白底") : QStringLiteral(" 张 · 第⑤张白底图"));
}

KeepOption WorkbenchModel::keepObj() const
{
    for (const KeepOption &option : keepOptions()) {
        if (option.key == m_refKeep)
            return option;
    }
    return keepOptions().first();
}

QString WorkbenchModel::refStrengthWord() const
{
    if (m_refStrength >= 80)
        return QStringLiteral("高度还原");
    if (m_refStrength >= 55)
        return QStringLiteral("稳健还原");
    if (m_refStrength >= 35)
        return QStringLiteral("中等自由");
    return QStringLiteral("大幅再创作");
}

QStringList WorkbenchModel::points() const
{
    QStringList result;
    qsizetype start = 0;
    const auto take = [&](qsizetype end) {
        QString piece = WorkbenchText::trimSpaces(m_pointsText.mid(start, end - start));
        if (!piece.isEmpty())
            result << piece;
        start = end + 1;
    };
    for (qsizetype at = 0; at < m_pointsText.size(); ++at) {
        switch (m_pointsText.at(at).unicode()) {
        case u'\n':
        case u'\r':
        case u'·':
        case u'、':
        case u',':
        case u'，':
        case u'|':
        case u'/':
            take(at);
            break;
        default:
            break;
        }
    }
    take(m_pointsText.size());
    return result;
}

QString WorkbenchModel::skuSelectedName() const
{
    return m_skuMeta.value(m_skuSelected).name;
}

QString WorkbenchModel::skuSelectedPrice() const
{
    return m_skuMeta.value(m_skuSelected).price;
}

QString WorkbenchModel::aspectText() const
{
    if (m_videoAspect == QLatin1String("16:9"))
        return QStringLiteral("16:9 横版");
    if (m_videoAspect == QLatin1String("1:1"))
        return QStringLiteral("1:1 方形");
    return QStringLiteral("9:16 竖版");
}

QString WorkbenchModel::videoFrame() const
{
    for (const QString &photo : m_uploaded) {
        if (!photo.isEmpty())
            return photo;
    }
    return m_skuList.isEmpty() ? QString() : m_skuList.first();
}

bool WorkbenchModel::mayClearMainImages(const QString &change)
{
    if (m_generated.isEmpty())
        return true;
    Questions::Request question;
    question.text = change + QStringLiteral("会清空已生成的 ") + QString::number(m_generated.size())
                    + QStringLiteral(" 张主图，可先导出。");
    question.goOnLabel = QStringLiteral("继续切换");
    question.cancelLabel = QStringLiteral("取消");
    return Questions::current().ask(question);
}

void WorkbenchModel::setPlatform(const QString &key)
{
    const bool changesSet = signatureOf(shotsFor(key, m_shopPreset)) != shotSignature();
    if (changesSet) {
        QString name = key;
        for (const PlatformTab &tab : std::as_const(m_platforms)) {
            if (tab.key == key)
                name = tab.name;
        }
        if (!mayClearMainImages(QStringLiteral("切换到「") + name + QStringLiteral("」")))
            return;
    }
    assignPlatform(key);
    if (changesSet)
        resetBatch();
}

void WorkbenchModel::toggleDomesticPreset()
{
    const QString next = luneboActive() ? QString() : QStringLiteral("lunebo");
    const bool changesSet = signatureOf(shotsFor(m_platform, next)) != shotSignature();
    if (changesSet
        && !mayClearMainImages(next.isEmpty() ? QStringLiteral("关闭 Lunebo 预设") : QStringLiteral("套用 Lunebo 预设")))
        return;
    setShopPreset(next);
    if (changesSet)
        resetBatch();
}

void WorkbenchModel::resetBatch()
{
    setGenerated({});
    setNewShots({});
    setActiveShot(0);
    setCompareMode(QStringLiteral("before"));
}

QVariantMap WorkbenchModel::buildCtxRaw(const QString &shotKey, const QString &shotSub, bool withText,
                                        const QString &custom, bool hasAnchor, const QString &ratio,
                                        const QString &refName) const
{
    const QStringList sellingPoints = points();
    const QString empty;

    const QVariantMap breakdown{
        {QStringLiteral("productName"), m_productName},
        {QStringLiteral("proof"), m_proof.isEmpty() ? sellingPoints.join(QStringLiteral(" · ")) : m_proof},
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
        {QStringLiteral("productTitle"), m_productName},
        {QStringLiteral("title"), m_title},
        {QStringLiteral("subtitle"), m_subtitle},
        {QStringLiteral("points"), pointItems},
        {QStringLiteral("core"), empty},
        {QStringLiteral("bottomBar"), empty},
        {QStringLiteral("smallTag"), empty},
    };

    const KeepOption keep = keepObj();
    return QVariantMap{
        {QStringLiteral("breakdown"), breakdown},
        {QStringLiteral("copy"), copy},
        {QStringLiteral("categoryKey"), m_category},
        {QStringLiteral("platformKey"), m_platform},
        {QStringLiteral("compKey"), m_comp},
        {QStringLiteral("mainRatio"), ratio},
        {QStringLiteral("copyPoints"), sellingPoints},
        {QStringLiteral("copyTitle"), m_title},
        {QStringLiteral("copySubtitle"), m_subtitle},
        {QStringLiteral("custom"), custom},
        {QStringLiteral("refStrength"), m_refStrength},
        {QStringLiteral("keep"), QVariantMap{{QStringLiteral("prompt"), keep.prompt}, {QStringLiteral("en"), keep.en}}},
        {QStringLiteral("isSellingPointShot"), shotKey == QLatin1String("selling")},
        {QStringLiteral("shotKey"), shotKey},
        {QStringLiteral("shopPresetKey"), m_shopPreset},
        {QStringLiteral("linkGroupKey"), m_linkGroup},
        {QStringLiteral("hasStyleAnchor"), hasAnchor},
        {QStringLiteral("shotSub"), shotSub},
        {QStringLiteral("refName"), refName},
        {QStringLiteral("withText"), withText},
        {QStringLiteral("tkUGC"), m_tkUGC},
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
    if (!m_linkGroup.isEmpty())
        return m_linkGroup;
    const std::optional<VisualGroup> match =
        promptEngine().matchGroup(groupPreset, m_productName + QLatin1Char(' ') + m_title);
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
    setLinkGroup(groups.at((position + 1) % groups.size()).key);
    for (const VisualGroup &group : groups) {
        if (group.key == m_linkGroup) {
            setToast(QStringLiteral("本链接视觉组已切换：") + group.name);
            break;
        }
    }
}
