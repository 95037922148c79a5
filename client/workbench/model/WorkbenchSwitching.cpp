// Switching products of the product list, SKU selection and the collection step.

#include "workbench/model/WorkbenchModel.h"

#include "workbench/model/WorkbenchText.h"

void WorkbenchModel::loadProduct(const ProductRow &clicked)
{
    // A copy: the announcements below may let a view change the list it came from.
    const ProductRow row = clicked;
    if (m_collecting)
        return;
    setProductListOpen(false);
    if (row.offerId == m_currentOfferId)
        return;
    if (!m_currentOfferId.isEmpty())
        m_snapshots.insert(m_currentOfferId, captureSnapshot());
    setCurrentOfferId(row.offerId);

    const auto found = m_snapshots.constFind(row.offerId);
    if (found != m_snapshots.constEnd()) {
        restoreSnapshot(*found);
        setToast(QStringLiteral("已切换到「") + (row.title.isEmpty() ? QStringLiteral("商品") : row.title)
                 + QStringLiteral("」"));
        saveDraftToDisk();
        return;
    }
    if (row.link.isEmpty()) {
        setToast(QStringLiteral("该商品没有链接，无法采集"));
        return;
    }
    resetBatch();
    setUploaded({});
    collectURLAsync(row.link);
}

void WorkbenchModel::selectSku(const QString &source)
{
    setSkuSelected(source);
    setSkuViewMode(m_skuGenerated.contains(source) ? QStringLiteral("compare") : QStringLiteral("before"));
}

void WorkbenchModel::collect()
{
    const QString link = WorkbenchText::trimSpaces(m_linkInput);
    if (link.isEmpty()) {
        setToast(QStringLiteral("请粘贴 1688 / 淘宝 / 天猫商品链接"));
        return;
    }
    if (m_collecting)
        return;
    collectURLAsync(link);
}

// The collection step. Without a stored session it asks the user to sign in;
// the collection itself (request and applying the product) is still to come,
// so with a session nothing further happens yet.
QCoro::Task<bool> WorkbenchModel::collectURLAsync(QString link)
{
    Q_UNUSED(link);
    if (m_store.token().isEmpty())
        setToast(QStringLiteral("请先登录卖家账号"));
    co_return false;
}
