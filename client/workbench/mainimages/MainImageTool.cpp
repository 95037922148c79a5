// The main-image tool: its settings, the shot presets of each platform and
// preset, the values derived from them, clearing the results and the export.

#include "workbench/mainimages/MainImageTool.h"

#include "core/Questions.h"
#include "workbench/pictures/ExportFiles.h"
#include "workbench/product/WorkbenchProduct.h"
#include "workbench/runs/ImageRuns.h"
#include "workbench/runs/RunServices.h"
#include "workbench/product/ShopSettings.h"
#include "workbench/text/WorkbenchText.h"

MainImageTool::MainImageTool(RunServices &services, const PromptContext &prompts, const ShopSettings &shop,
                             RunLanding &landing, WorkbenchProduct &product, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_prompts(prompts)
    , m_shop(shop)
    , m_landing(landing)
    , m_product(product)
{
    announceDerivedValues();
}

// Each derived value announces itself whenever one of its inputs does, in the
// shop settings, on the product or here.
void MainImageTool::announceDerivedValues()
{
    const auto shop = [this](void (ShopSettings::*input)(), std::initializer_list<void (MainImageTool::*)()> outputs) {
        for (auto output : outputs)
            connect(&m_shop, input, this, output);
    };
    const auto product = [this](void (WorkbenchProduct::*input)(),
                                std::initializer_list<void (MainImageTool::*)()> outputs) {
        for (auto output : outputs)
            connect(&m_product, input, this, output);
    };
    const auto own = [this](void (MainImageTool::*input)(), std::initializer_list<void (MainImageTool::*)()> outputs) {
        for (auto output : outputs)
            connect(this, input, this, output);
    };
    shop(&ShopSettings::platformChanged, {&MainImageTool::shotsChanged, &MainImageTool::curShotChanged});
    shop(&ShopSettings::shopPresetChanged, {&MainImageTool::shotsChanged, &MainImageTool::curShotChanged});
    product(&WorkbenchProduct::activeShotChanged, {&MainImageTool::curShotChanged});
    own(&MainImageTool::refKeepChanged, {&MainImageTool::keepObjChanged});
    own(&MainImageTool::refStrengthChanged, {&MainImageTool::refStrengthWordChanged});
    product(&WorkbenchProduct::uploadedChanged, {&MainImageTool::refSrcChanged, &MainImageTool::canvasSrcChanged});
    product(&WorkbenchProduct::refIndexChanged, {&MainImageTool::refSrcChanged, &MainImageTool::canvasSrcChanged});
    product(&WorkbenchProduct::generatedChanged, {&MainImageTool::resultSrcChanged, &MainImageTool::canvasSrcChanged});
    product(&WorkbenchProduct::activeShotChanged, {&MainImageTool::resultSrcChanged, &MainImageTool::canvasSrcChanged});
    product(&WorkbenchProduct::canvasModeChanged, {&MainImageTool::canvasSrcChanged});
}

// Published fields: every assignment stores and announces, also an unchanged value.

void MainImageTool::setMainRatio(QString value)
{
    m_mainRatio = std::move(value);
    emit mainRatioChanged();
}

void MainImageTool::setWithText(bool value)
{
    m_withText = value;
    emit withTextChanged();
}

void MainImageTool::setRefStrength(int value)
{
    m_refStrength = value;
    emit refStrengthChanged();
}

void MainImageTool::setTkUGC(bool value)
{
    m_tkUGC = value;
    emit tkUGCChanged();
}

void MainImageTool::setRefKeep(QString value)
{
    m_refKeep = std::move(value);
    emit refKeepChanged();
}

void MainImageTool::setCustomPrompt(QString value)
{
    m_customPrompt = std::move(value);
    emit customPromptChanged();
}

void MainImageTool::setBatchAnchor(bool value)
{
    m_batchAnchor = value;
    emit batchAnchorChanged();
}

void MainImageTool::setFilmTab(QString value)
{
    m_filmTab = std::move(value);
    emit filmTabChanged();
}

void MainImageTool::setGenQueue(QList<GenQueueItem> value)
{
    m_genQueue = std::move(value);
    emit genQueueChanged();
}

void MainImageTool::setGenHistory(QList<GenBatch> value)
{
    m_genHistory = std::move(value);
    emit genHistoryChanged();
}

const QList<Shot> &MainImageTool::defaultShots()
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

const QList<Shot> &MainImageTool::domesticShots()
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

const QList<Shot> &MainImageTool::tiktokShots()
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

const QList<KeepOption> &MainImageTool::keepOptions()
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

const QList<Shot> &MainImageTool::shotsFor(const QString &platform, const QString &preset)
{
    if (platform == QLatin1String("tiktok"))
        return tiktokShots();
    if (preset == QLatin1String("lunebo")
        && (platform == QLatin1String("taobao") || platform == QLatin1String("pdd")
            || platform == QLatin1String("douyin")))
        return domesticShots();
    return defaultShots();
}

QString MainImageTool::signatureOf(const QList<Shot> &set)
{
    QStringList items;
    for (const Shot &shot : set)
        items << shot.key + QLatin1Char('|') + shot.sub;
    return items.join(QLatin1Char(','));
}

const QList<Shot> &MainImageTool::shots() const
{
    return shotsFor(m_shop.platform(), m_shop.shopPreset());
}

Shot MainImageTool::curShot() const
{
    const QList<Shot> &set = shots();
    const int active = m_product.activeShot();
    return active >= 0 && active < set.size() ? set.at(active) : set.first();
}

QString MainImageTool::shotSignature() const
{
    return signatureOf(shots());
}

bool MainImageTool::isDomesticFive() const
{
    const QString &platform = m_shop.platform();
    return m_shop.luneboActive()
        && (platform == QLatin1String("taobao") || platform == QLatin1String("pdd")
            || platform == QLatin1String("douyin"));
}

QString MainImageTool::filmstripHint() const
{
    return QString::number(mainCount())
        + (m_shop.isTikTok() ? QStringLiteral(" 张 · TikTok 跨境套图 · 首图白底")
                             : QStringLiteral(" 张 · 第⑤张白底图"));
}

KeepOption MainImageTool::keepObj() const
{
    for (const KeepOption &option : keepOptions()) {
        if (option.key == m_refKeep)
            return option;
    }
    return keepOptions().first();
}

QString MainImageTool::refStrengthWord() const
{
    if (m_refStrength >= 80)
        return QStringLiteral("高度还原");
    if (m_refStrength >= 55)
        return QStringLiteral("稳健还原");
    if (m_refStrength >= 35)
        return QStringLiteral("中等自由");
    return QStringLiteral("大幅再创作");
}

bool MainImageTool::changesShotSet(const QString &platform, const QString &preset) const
{
    return signatureOf(shotsFor(platform, preset)) != shotSignature();
}

bool MainImageTool::mayChangeShotSet(const QString &change)
{
    // An image out for the product open lands at its place in the set it was
    // asked for; under another set it would be shown, exported and named as
    // another tab's shot. So the set stays until the run is over; a tab that
    // keeps the set still switches, and a run for a product left lands in the
    // state kept for it, with that product's own tab. A run counts from its
    // press: a shot still having its photo checked or its body made is asked
    // of the service afterwards under the set it was pressed in, as are the
    // shots of a whole set still to come. A one-shot run goes on when its
    // product is left, so that product opened again is still waiting for it.
    // A shot out is still pressed, so the shots pressed count those out too.
    const std::optional<ImageRuns::SetRun> setRun = m_services.runs().setRunUnderWay();
    const bool mainRun = setRun == ImageRuns::SetRun::OneMainImage || setRun == ImageRuns::SetRun::WholeSet;
    if (mainRun || m_shotsPressed.count() > 0) {
        emit toast(QStringLiteral("主图正在生成，") + change + QStringLiteral("会换一套主图，请等生成完成后再切换"));
        return false;
    }
    const qsizetype made = m_product.generated().size();
    if (made == 0)
        return true;
    Questions::Request question;
    question.text =
        change + QStringLiteral("会清空已生成的 ") + QString::number(made) + QStringLiteral(" 张主图，可先导出。");
    question.goOnLabel = QStringLiteral("继续切换");
    question.cancelLabel = QStringLiteral("取消");
    return Questions::current().ask(question);
}

void MainImageTool::resetBatch()
{
    m_product.setGenerated({});
    m_product.setNewShots({});
    m_product.setActiveShot(0);
    m_product.setCompareMode(QStringLiteral("before"));
}

void MainImageTool::exportPackage()
{
    // Every image the product holds goes, in shot order, each named after its
    // shot; one past the set shown (kept from a set of more shots) still goes,
    // as "主图": it was paid for.
    QList<ExportFiles::FolderItem> items;
    const QMap<int, GenImage> &generated = m_product.generated();
    for (auto it = generated.cbegin(); it != generated.cend(); ++it) {
        const QString source = it->src.toString();
        if (!source.isEmpty())
            items.append({QString::number(it.key() + 1) + u'-' + shotSub(it.key()), source});
    }
    if (items.isEmpty()) {
        emit toast(QStringLiteral("还没有已生成的主图，先生成再导出"));
        return;
    }
    ExportFiles::exportImageFolder(
        *this, [this](const QString &text) { emit toast(text); }, m_services.transport(), items,
        QStringLiteral("导出主图"), QStringLiteral("映岚主图_"),
        WorkbenchText::exportNamePart(m_product.productName(), 20), QStringLiteral(" 张主图"));
}
