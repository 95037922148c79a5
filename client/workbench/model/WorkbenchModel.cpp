#include "workbench/model/WorkbenchModel.h"

#include "workbench/text/HexColor.h"
#include "workbench/runs/ImageRuns.h"

#include <QVariant>
#include <algorithm>

WorkbenchModel::WorkbenchModel(SignedInSession *session, QObject *parent)
    : QObject(parent)
    , m_account(new WorkbenchAccount(session, this))
    , m_productList(new ProductListModel(this))
    , m_landing(new RunLanding(*m_productList, this))
    , m_runs(new ImageRuns(this))
    , m_product(new WorkbenchProduct(this))
    , m_shop(new ShopSettings(this))
    , m_services(new RunServices(session, *m_runs, *m_account, *m_product, this))
    , m_prompts(*m_shop, *m_product, [this] { return m_mainImages->sharedSettings(); })
    , m_mainImages(new MainImageTool(*m_services, m_prompts, *m_shop, *m_landing, *m_product, this))
    , m_poster(new PosterTool(*m_services, m_prompts, *m_landing, this))
    , m_copy(new CopyTool(*m_services, *m_landing, *m_product, this))
    , m_detail(new DetailTool(*m_services, m_prompts, *m_shop, *m_landing, *m_product, this))
    , m_sku(new SkuTool(*m_services, m_prompts, *m_landing, this))
    , m_video(new VideoTool(*m_services, *m_shop, *m_landing, *m_product, *m_productList, this))
{
    m_platforms = {
        PlatformTab(QStringLiteral("taobao"), QStringLiteral("淘宝/天猫"), false),
        PlatformTab(QStringLiteral("pdd"), QStringLiteral("拼多多"), false),
        PlatformTab(QStringLiteral("douyin"), QStringLiteral("抖店"), false),
        PlatformTab(QStringLiteral("tiktok"), QStringLiteral("TikTok"), true),
    };
    connect(m_shop, &ShopSettings::platformChanged, this, &WorkbenchModel::platformChanged);
    connect(m_shop, &ShopSettings::shopPresetChanged, this, &WorkbenchModel::shopPresetChanged);
    connect(m_shop, &ShopSettings::compChanged, this, &WorkbenchModel::compChanged);
    connect(m_services, &RunServices::toast, this, &WorkbenchModel::setToast);
    connect(m_mainImages, &MainImageTool::toast, this, &WorkbenchModel::setToast);
    connect(m_mainImages, &MainImageTool::draftChanged, this, &WorkbenchModel::saveDraftToDisk);
    connect(m_poster, &PosterTool::toast, this, &WorkbenchModel::setToast);
    connect(m_copy, &CopyTool::toast, this, &WorkbenchModel::setToast);
    connect(m_copy, &CopyTool::draftChanged, this, &WorkbenchModel::saveDraftToDisk);
    connect(m_sku, &SkuTool::toast, this, &WorkbenchModel::setToast);
    connect(m_detail, &DetailTool::toast, this, &WorkbenchModel::setToast);
    connect(m_video, &VideoTool::toast, this, &WorkbenchModel::setToast);
    // The video's first frame follows the SKU pictures.
    connect(m_sku, &SkuTool::skuListChanged, m_video, [this] { m_video->setSkuPictures(m_sku->skuList()); });
    announceDerivedValues();
    // Results that stay when another product is opened know it: the SKU,
    // detail, poster and copy tools are told which product is open and how
    // it is named (a collection, noted before the collected name is set, is
    // told with that name).
    const auto tellOpenProduct = [this] {
        m_sku->setOpenProduct(currentOfferId(), m_product->productName());
        m_detail->setOpenProduct(currentOfferId(), m_product->productName());
        m_poster->setOpenProduct(currentOfferId(), m_product->productName());
        m_copy->setOpenProduct(currentOfferId(), m_product->productName());
    };
    connect(this, &WorkbenchModel::currentOfferIdChanged, this, tellOpenProduct);
    connect(m_product, &WorkbenchProduct::productNameChanged, this, tellOpenProduct);
    // The product a fresh page opens with has a name before any change of it.
    tellOpenProduct();
}

WorkbenchModel::~WorkbenchModel() = default;

// Each derived value announces itself whenever one of its inputs does.
void WorkbenchModel::announceDerivedValues()
{
    const auto follow = [this](auto input, std::initializer_list<void (WorkbenchModel::*)()> outputs) {
        for (auto output : outputs)
            connect(this, input, this, output);
    };
    const auto followProduct = [this](auto input, std::initializer_list<void (WorkbenchModel::*)()> outputs) {
        for (auto output : outputs)
            connect(m_product, input, this, output);
    };
    follow(&WorkbenchModel::platformChanged, {&WorkbenchModel::isTikTokChanged});
    follow(&WorkbenchModel::shopPresetChanged, {&WorkbenchModel::luneboActiveChanged});
    followProduct(&WorkbenchProduct::linkGroupChanged,
                  {&WorkbenchModel::visualGroupAutoChanged, &WorkbenchModel::visualGroupChanged});
    followProduct(&WorkbenchProduct::productNameChanged, {&WorkbenchModel::visualGroupChanged});
    followProduct(&WorkbenchProduct::titleChanged, {&WorkbenchModel::visualGroupChanged});
    follow(&WorkbenchModel::shopPresetChanged, {&WorkbenchModel::visualGroupChanged});
    follow(&WorkbenchModel::visualGroupsChanged, {&WorkbenchModel::visualGroupChanged});
}

// Views of maps and sets for QML. The values are implicitly shared, so no
// image text is copied.

QColor WorkbenchModel::colorFromHex(const QString &text) const
{
    return ::colorFromHex(text);
}

// Published fields: every assignment stores and announces, also an unchanged value.

void WorkbenchModel::assignPlatform(QString value)
{
    m_shop->setPlatform(std::move(value));
}

void WorkbenchModel::setShopPreset(QString value)
{
    m_shop->setShopPreset(std::move(value));
}

void WorkbenchModel::setComp(QString value)
{
    m_shop->setComp(std::move(value));
}

void WorkbenchModel::setToast(QString value)
{
    m_toast = std::move(value);
    emit toastChanged();
}

void WorkbenchModel::setLinkInput(QString value)
{
    m_linkInput = std::move(value);
    emit linkInputChanged();
}

void WorkbenchModel::setCollecting(bool value)
{
    m_collecting = value;
    // The tools' image runs look there: none starts while a collection is out.
    m_runs->setCollectionOut(value);
    emit collectingChanged();
}

void WorkbenchModel::setProductListOpen(bool value)
{
    m_productListOpen = value;
    emit productListOpenChanged();
}

void WorkbenchModel::setCurrentOfferId(QString value)
{
    m_landing->setOpenOfferId(std::move(value));
    emit currentOfferIdChanged();
}

namespace {
struct ToolName
{
    WorkbenchModel::Tool tool;
    QLatin1String key;
};
constexpr ToolName toolNames[] = {
    {WorkbenchModel::Tool::MainImages, QLatin1String("main")}, {WorkbenchModel::Tool::Sku, QLatin1String("sku")},
    {WorkbenchModel::Tool::Detail, QLatin1String("detail")},   {WorkbenchModel::Tool::Poster, QLatin1String("poster")},
    {WorkbenchModel::Tool::Copy, QLatin1String("copy")},       {WorkbenchModel::Tool::Video, QLatin1String("video")},
};
} // namespace

QString WorkbenchModel::toolKey(Tool tool)
{
    for (const ToolName &name : toolNames)
        if (name.tool == tool)
            return name.key;
    return QStringLiteral("main");
}

void WorkbenchModel::showTool(Tool tool)
{
    m_activeTool = tool;
    emit activeToolChanged();
}
