// The video tool's state: its fields and the values derived from them. The
// runs, the first frame and the history are in the other files of this folder.

#include "workbench/video/VideoTool.h"

#include "workbench/product/ShopSettings.h"
#include "workbench/product/WorkbenchProduct.h"
#include "workbench/runs/ImageRuns.h"
#include "workbench/runs/RunServices.h"
#include "workbench/runs/RunLanding.h"

VideoTool::VideoTool(RunServices &services, const ShopSettings &shop, const RunLanding &landing,
                     const WorkbenchProduct &product, const ProductListModel &productList, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_shop(shop)
    , m_landing(landing)
    , m_product(product)
    , m_productList(productList)
{
    // These forwards keep the derived properties fresh. The aspect text follows the chosen aspect,
    // and the "made for" note depends on whether there is a result URL. videoFrameChanged also
    // notifies videoPressable, which is why it fires when collectionOut changes although the frame
    // itself does not.
    connect(this, &VideoTool::videoAspectChanged, this, &VideoTool::aspectTextChanged);
    connect(this, &VideoTool::videoResultUrlChanged, this, &VideoTool::videoResultFromChanged);
    connect(&m_product, &WorkbenchProduct::uploadedChanged, this, &VideoTool::videoFrameChanged);
    connect(&m_services.runs(), &ImageRuns::collectionOutChanged, this, &VideoTool::videoFrameChanged);
}

VideoTool::VideoSettings VideoTool::videoSettings() const
{
    // Returned by value, so a run that keeps this copy is untouched by later choices of aspect,
    // style or shop preset.
    return {m_videoAspect, m_videoStyle, m_shop.shopPreset()};
}

bool VideoTool::videoPressable() const
{
    return hasVideoProduct() || m_services.runs().collectionOut();
}

// Returning early on an equal list spares the frame, hasVideoProduct and videoPressable a needless
// re-evaluation.
void VideoTool::setSkuPictures(QStringList pictures)
{
    // Told again at every change of the product open's name too.
    if (pictures == m_skuPictures)
        return;
    m_skuPictures = std::move(pictures);
    emit videoFrameChanged();
}

// Unlike setSkuPictures, this and the plain setters below emit even when the value is the same as
// before.
void VideoTool::setVideoStyle(QString value)
{
    m_videoStyle = std::move(value);
    emit videoStyleChanged();
}

void VideoTool::setVideoAspect(QString value)
{
    m_videoAspect = std::move(value);
    emit videoAspectChanged();
}

void VideoTool::setVideoHistory(QList<ProductVideo> value)
{
    m_videoHistory = std::move(value);
    emit videoHistoryChanged();
}

void VideoTool::setBatchBusy(bool value)
{
    m_batchBusy = value;
    emit batchBusyChanged();
}

void VideoTool::setBatchStage(QString value)
{
    m_batchStage = std::move(value);
    emit batchStageChanged();
}

void VideoTool::setBatchIndex(int value)
{
    m_batchIndex = value;
    emit batchIndexChanged();
}

void VideoTool::setBatchTotal(int value)
{
    m_batchTotal = value;
    emit batchTotalChanged();
}

void VideoTool::setVideoGenBusy(bool value)
{
    m_videoGenBusy = value;
    emit videoGenBusyChanged();
}

void VideoTool::setVideoStage(QString value)
{
    m_videoStage = std::move(value);
    emit videoStageChanged();
}

void VideoTool::setVideoResult(QString url, QString aspect, const PictureOrigin::Product &madeFor)
{
    // All three fields must be set before the signal: the aspect shares the URL's notification,
    // and the constructor chains videoResultFromChanged to it, whose readers consult m_videoFrom.
    m_videoFrom.take(madeFor);
    m_videoResultUrl = std::move(url);
    m_videoResultAspect = std::move(aspect);
    emit videoResultUrlChanged();
}

void VideoTool::setOpenProduct(const QString &offerId, const QString &name)
{
    // The landing's collections are looked up at this call, so they are as current as the last
    // time the open product was told.
    m_videoFrom.setOpenProduct({offerId, m_landing.collectionsInto(offerId), name});
    emit videoResultFromChanged();
}

QString VideoTool::aspectText(const QString &aspect)
{
    if (aspect == QLatin1String("16:9"))
        return QStringLiteral("16:9 横版");
    if (aspect == QLatin1String("1:1"))
        return QStringLiteral("1:1 方形");
    // Any other text ends here too: both "" and "4:3" read as the 9:16 label.
    return QStringLiteral("9:16 竖版");
}

QString VideoTool::videoFrame() const
{
    // Photos win over SKU pictures, and empty photos are skipped: with photos ["", "b"] and SKU
    // pictures ["c"] the frame is "b"; with photos [""] it is "c".
    for (const ImageSource &photo : m_product.photos()) {
        if (!photo.isEmpty())
            return photo.toString();
    }
    const QStringList &skus = m_skuPictures;
    return skus.isEmpty() ? QString() : skus.first();
}
