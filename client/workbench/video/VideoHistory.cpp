// The video history and the link actions of the video panel.

#include "workbench/video/VideoTool.h"

#include "core/Clock.h"
#include "core/DesktopServices.h"
#include "workbench/product/WorkbenchProduct.h"
#include "workbench/runs/RunLanding.h"

#include <QPointer>
#include <QUrl>

QString VideoTool::clockLabel()
{
    return Clock::now().toString(QStringLiteral("HH:mm"));
}

void VideoTool::pushVideoHistory(const QString &offerId, const QString &name, const QString &url, const QString &aspect,
                                 bool source)
{
    if (url.isEmpty())
        return;
    QList<ProductVideo> history = m_videoHistory;
    history.removeIf([&url](const ProductVideo &entry) { return entry.url == url; });
    history.prepend(ProductVideo(url, offerId, name.isEmpty() ? QStringLiteral("商品视频") : name, url,
                                 source ? QStringLiteral("自带") : aspect, clockLabel(), source));
    if (history.size() > maxVideoHistory)
        history.resize(maxVideoHistory);
    setVideoHistory(std::move(history));
}

QString VideoTool::historyName() const
{
    return productNames(m_product.title(), m_product.productName()).history;
}

void VideoTool::saveSourceVideoToHistory()
{
    const QString &url = m_product.productVideoUrl();
    if (url.isEmpty())
        return;
    pushVideoHistory(m_landing.openOfferId(), historyName(), url, QString(), true);
    emit toast(QStringLiteral("已把商品自带视频加入成片列表"));
}

void VideoTool::openVideoUrl(const QString &url)
{
    if (url.isEmpty())
        return;
    // Only web links reach the desktop: a history entry or a service reply
    // must not be able to open local files or other applications. Where no
    // browser opens it, the link goes on the clipboard.
    DesktopServices::current().openWebLink(QUrl(url, QUrl::StrictMode), [self = QPointer<VideoTool>(this), url] {
        if (!self)
            return;
        DesktopServices::current().copyText(url);
        emit self->toast(QStringLiteral("无法打开浏览器，视频链接已复制，可粘贴到浏览器打开"));
    });
}

void VideoTool::openVideoResult()
{
    openVideoUrl(m_videoResultUrl);
}

void VideoTool::copyVideoUrl(const QString &url)
{
    if (url.isEmpty())
        return;
    DesktopServices::current().copyText(url);
    emit toast(QStringLiteral("视频链接已复制"));
}

void VideoTool::copyVideoResultUrl()
{
    copyVideoUrl(m_videoResultUrl);
}
