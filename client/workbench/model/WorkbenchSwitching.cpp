// Switching products of the product list and SKU selection.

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
    // Runs still waiting for the product left behind drop their results.
    advanceProductEpoch();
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
