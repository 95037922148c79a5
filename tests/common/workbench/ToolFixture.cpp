#include "ToolFixture.h"

ToolFixture::ToolFixture(SignedInSession *session, QObject *parent)
    : QObject(parent)
    , m_account(new WorkbenchAccount(session, this))
    , m_productList(new ProductListModel(this))
    , m_landing(new RunLanding(*m_productList, this))
    , m_runs(new ImageRuns(this))
    , m_product(new WorkbenchProduct(this))
    , m_shop(new ShopSettings(this))
    , m_services(new RunServices(session, *m_runs, *m_account, *m_product, this))
    , m_prompts(*m_shop, *m_product, [this] { return mainImages()->sharedSettings(); })
{
    connect(m_services, &RunServices::toast, this, &ToolFixture::setToast);
    connect(m_product, &WorkbenchProduct::productNameChanged, this, &ToolFixture::tellOpenProduct);
}

ToolFixture::~ToolFixture() = default;

template<class Tool>
Tool *ToolFixture::made(Tool *tool)
{
    connect(tool, &Tool::toast, this, &ToolFixture::setToast);
    if constexpr (requires { &Tool::draftChanged; })
        connect(tool, &Tool::draftChanged, this, [this] { ++m_draftChanges; });
    return tool;
}

MainImageTool *ToolFixture::mainImages()
{
    if (!m_mainImages)
        m_mainImages = made(new MainImageTool(*m_services, m_prompts, *m_shop, *m_landing, *m_product, this));
    return m_mainImages;
}

PosterTool *ToolFixture::poster()
{
    if (!m_poster) {
        m_poster = made(new PosterTool(*m_services, m_prompts, *m_landing, this));
        m_poster->setOpenProduct(currentOfferId(), m_product->productName());
    }
    return m_poster;
}

CopyTool *ToolFixture::copy()
{
    if (!m_copy) {
        m_copy = made(new CopyTool(*m_services, *m_landing, *m_product, this));
        m_copy->setOpenProduct(currentOfferId(), m_product->productName());
    }
    return m_copy;
}

DetailTool *ToolFixture::detail()
{
    if (!m_detail) {
        m_detail = made(new DetailTool(*m_services, m_prompts, *m_shop, *m_landing, *m_product, this));
        // Told the open product as the page tells it, whenever it changed before.
        m_detail->setOpenProduct(currentOfferId(), m_product->productName());
    }
    return m_detail;
}

SkuTool *ToolFixture::sku()
{
    if (!m_sku) {
        m_sku = made(new SkuTool(*m_services, m_prompts, *m_landing, this));
        m_sku->setOpenProduct(currentOfferId(), m_product->productName());
    }
    return m_sku;
}

VideoTool *ToolFixture::video()
{
    if (!m_video) {
        SkuTool *skuTool = sku();
        m_video = made(new VideoTool(*m_services, *m_shop, *m_landing, *m_product, *m_productList, this));
        connect(skuTool, &SkuTool::skuListChanged, m_video, [this] { m_video->setSkuPictures(m_sku->skuList()); });
    }
    return m_video;
}

void ToolFixture::setCurrentOfferId(QString offerId)
{
    m_landing->setOpenOfferId(std::move(offerId));
    tellOpenProduct();
}

void ToolFixture::tellOpenProduct()
{
    if (m_sku)
        m_sku->setOpenProduct(currentOfferId(), m_product->productName());
    if (m_detail)
        m_detail->setOpenProduct(currentOfferId(), m_product->productName());
    if (m_poster)
        m_poster->setOpenProduct(currentOfferId(), m_product->productName());
    if (m_copy)
        m_copy->setOpenProduct(currentOfferId(), m_product->productName());
}

void ToolFixture::setToast(QString text)
{
    m_toast = std::move(text);
    emit toastChanged();
}
