// The detail tool's state: its fields, the module table, and what a
// collection and a stopped set run do to it. The plan is in DetailPlan.cpp,
// the set run in DetailSet.cpp, the long image in DetailLongImage.cpp.

#include "workbench/detail/DetailTool.h"

#include "workbench/runs/RunLanding.h"
#include "workbench/text/WorkbenchText.h"

#include <algorithm>

DetailTool::DetailTool(RunServices &services, const PromptContext &prompts, const ShopSettings &shop,
                       RunLanding &landing, const WorkbenchProduct &product, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_prompts(prompts)
    , m_shop(shop)
    , m_landing(landing)
    , m_product(product)
{
    connect(this, &DetailTool::detailGenChanged, this, &DetailTool::detailFromChanged);
    connect(this, &DetailTool::detailLongImageChanged, this, &DetailTool::detailFromChanged);
    connect(this, &DetailTool::sourceDetailImagesChanged, this, &DetailTool::detailFromChanged);
    connect(this, &DetailTool::detailPlanChanged, this, &DetailTool::detailFromChanged);
}

const QList<DetailModule> &DetailTool::detailModules()
{
    static const QList<DetailModule> table = {
        DetailModule(QStringLiteral("detailHero"), QStringLiteral("首屏海报")),
        DetailModule(QStringLiteral("detailSelling"), QStringLiteral("卖点图")),
        DetailModule(QStringLiteral("detailMaterial"), QStringLiteral("材质图")),
        DetailModule(QStringLiteral("detailScene"), QStringLiteral("场景图")),
        DetailModule(QStringLiteral("detailSize"), QStringLiteral("尺寸图")),
    };
    return table;
}

QVariantMap DetailTool::detailPlanView() const
{
    QVariantMap view;
    for (auto it = m_detailPlan.cbegin(); it != m_detailPlan.cend(); ++it)
        view.insert(it.key(), it.value());
    return view;
}

void DetailTool::setDetailGen(QList<DetailTile> value)
{
    m_detailGen = std::move(value);
    emit detailGenChanged();
}

void DetailTool::setDetailQueue(QList<DetailQueueItem> value)
{
    m_detailQueue = std::move(value);
    emit detailQueueChanged();
}

void DetailTool::setDetailLongImage(QString value)
{
    m_detailLongImage = std::move(value);
    emit detailLongImageChanged();
}

void DetailTool::setDetailPlan(QMap<QString, QString> value, const PictureOrigin::Product &madeFor)
{
    m_planFrom.take(madeFor);
    m_detailPlan = std::move(value);
    emit detailPlanChanged();
}

void DetailTool::setDetailPlanBusy(bool value)
{
    m_detailPlanBusy = value;
    emit detailPlanBusyChanged();
}

void DetailTool::setDetailViewMode(QString value)
{
    m_detailViewMode = std::move(value);
    emit detailViewModeChanged();
}

void DetailTool::setDetailSliderPct(double value)
{
    m_detailSliderPct = value;
    emit detailSliderPctChanged();
}

void DetailTool::setSourceDetailImages(QStringList value)
{
    m_sourceDetailImages = std::move(value);
    emit sourceDetailImagesChanged();
}

QString DetailTool::detailResultFrom() const
{
    return m_detailGen.isEmpty() && m_detailLongImage.isEmpty() ? QString() : m_resultFrom.note();
}

QString DetailTool::detailSourceFrom() const
{
    return m_sourceDetailImages.isEmpty() ? QString() : m_sourceFrom.note();
}

QString DetailTool::detailPlanFrom() const
{
    return detailPlanHasLines() ? m_planFrom.note() : QString();
}

bool DetailTool::detailPlanHasLines() const
{
    return std::any_of(m_detailPlan.cbegin(), m_detailPlan.cend(),
                       [](const QString &line) { return !WorkbenchText::trimSpaces(line).isEmpty(); });
}

void DetailTool::setOpenProduct(const QString &offerId, const QString &name)
{
    const PictureOrigin::Product open{offerId, m_landing.collectionsInto(offerId), name};
    m_resultFrom.setOpenProduct(open);
    m_sourceFrom.setOpenProduct(open);
    m_planFrom.setOpenProduct(open);
    emit detailFromChanged();
}

void DetailTool::setDetailPlanText(const QString &key, const QString &text)
{
    // Typed into another product's plan, a line stays part of that plan.
    if (!detailPlanHasLines())
        m_planFrom.takeOpenProduct();
    m_detailPlan.insert(key, text);
    emit detailPlanChanged();
}

void DetailTool::takeCollected(QStringList sourceImages)
{
    ++m_resultResets;
    m_sourceFrom.takeOpenProduct();
    m_resultFrom.takeOpenProduct();
    setDetailGen({});
    setDetailQueue({});
    setDetailLongImage(QString());
    const bool none = sourceImages.isEmpty();
    setSourceDetailImages(std::move(sourceImages));
    setDetailViewMode(none ? QStringLiteral("result") : QStringLiteral("material"));
}

qsizetype DetailTool::stopQueue()
{
    bool changed = false;
    qsizetype done = 0;
    for (DetailQueueItem &item : m_detailQueue) {
        if (item.status == QLatin1String("pending")) {
            item.status = QStringLiteral("stopped");
            changed = true;
        }
        done += item.status == QLatin1String("done") ? 1 : 0;
    }
    if (changed)
        emit detailQueueChanged();
    return done;
}
