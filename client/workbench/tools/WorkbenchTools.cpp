#include "workbench/tools/WorkbenchTools.h"

#include <utility>

using namespace Qt::StringLiterals;

template<class Tool>
Tool *WorkbenchTools::add(ToolRow row, Tool *tool)
{
    row.tool = tool;
    m_table.append(std::move(row));
    connect(tool, &Tool::toast, this, &WorkbenchTools::toast);
    if constexpr (requires { &Tool::draftChanged; })
        connect(tool, &Tool::draftChanged, this, &WorkbenchTools::draftChanged);
    // Results that stay when another product is opened know it: the tool
    // is told which product is open and how it is named (a collection,
    // noted before the collected name is set, is told with that name).
    if constexpr (requires(Tool & named) { named.setOpenProduct(QString(), QString()); })
        m_openProductTold.append([this, tool] { tool->setOpenProduct(openOfferId(), m_product->productName()); });
    return tool;
}

WorkbenchTools::WorkbenchTools(SignedInSession *session, QObject *parent)
    : QObject(parent)
    , m_account(new WorkbenchAccount(session, this))
    , m_productList(new ProductListModel(this))
    , m_landing(new RunLanding(*m_productList, this))
    , m_runs(new ImageRuns(this))
    , m_shop(new ShopSettings(this))
    , m_product(new WorkbenchProduct(*m_shop, this))
    , m_services(new RunServices(session, *m_runs, *m_account, *m_product, this))
    , m_prompts(*m_shop, *m_product, [this] { return m_mainImages->sharedSettings(); })
{
    connect(m_services, &RunServices::toast, this, &WorkbenchTools::toast);

    // The table of tools, a row each in the left rail's order: the key, the
    // rail's label, the centre and right panels, and the tool made from the
    // parts it uses.
    m_mainImages = add({u"main"_s, u"平台主图"_s, u"MainCenter"_s, u"MainRight"_s},
                       new MainImageTool(*m_services, m_prompts, *m_shop, *m_landing, *m_product, this));
    m_sku = add({u"sku"_s, u"SKU 图"_s, u"SkuCenter"_s, u"SkuRight"_s},
                new SkuTool(*m_services, m_prompts, *m_landing, this));
    m_detail = add({u"detail"_s, u"详情页长图"_s, u"DetailCenter"_s, u"DetailRight"_s},
                   new DetailTool(*m_services, m_prompts, *m_shop, *m_landing, *m_product, this));
    m_video = add({u"video"_s, u"带货视频"_s, u"VideoCenter"_s, u"VideoRight"_s},
                  new VideoTool(*m_services, *m_shop, *m_landing, *m_product, *m_productList, this));
    m_copy = add({u"copy"_s, u"标题卖点"_s, u"CopyCenter"_s, u"CopyRight"_s},
                 new CopyTool(*m_services, *m_landing, *m_product, this));
    m_poster = add({u"poster"_s, u"活动海报"_s, u"PosterCenter"_s, u"PosterRight"_s},
                   new PosterTool(*m_services, m_prompts, *m_landing, this));

    // The video's first frame falls back on the SKU pictures while they are
    // the open product's own (skuFromChanged follows both the list and the
    // product open).
    connect(m_sku, &SkuTool::skuFromChanged, m_video,
            [this] { m_video->setSkuPictures(m_sku->openProductSkuPictures()); });
    connect(m_product, &WorkbenchProduct::productNameChanged, this, &WorkbenchTools::tellOpenProduct);
    // The product a fresh page opens with has a name before any change of it.
    tellOpenProduct();
}

WorkbenchTools::~WorkbenchTools() = default;

void WorkbenchTools::setOpenOfferId(QString offerId)
{
    m_landing->setOpenOfferId(std::move(offerId));
    tellOpenProduct();
}

void WorkbenchTools::tellOpenProduct()
{
    for (const auto &tell : std::as_const(m_openProductTold))
        tell();
}
