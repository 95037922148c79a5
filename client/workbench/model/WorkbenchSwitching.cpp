// Switching products of the product list.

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
    // A whole-set or detail-set run worked for the product being left: it
    // stops here, so the product opened next can be worked on at once.
    const QString stopped = stopSetRun();
    if (!m_currentOfferId.isEmpty())
        m_snapshots.insert(m_currentOfferId, m_product->capture());
    setCurrentOfferId(row.offerId);
    openProduct(row);
    if (!stopped.isEmpty())
        setToast(m_toast.isEmpty() ? stopped : m_toast + QStringLiteral(" · ") + stopped);
}

void WorkbenchModel::openProduct(const ProductRow &row)
{
    const auto found = m_snapshots.constFind(row.offerId);
    if (found != m_snapshots.constEnd()) {
        m_product->restore(*found);
        setToast(QStringLiteral("已切换到「") + (row.title.isEmpty() ? QStringLiteral("商品") : row.title)
                 + QStringLiteral("」"));
        saveDraftToDisk();
        return;
    }
    if (row.link.isEmpty()) {
        setToast(QStringLiteral("该商品没有链接，无法采集"));
        return;
    }
    m_mainImages->resetBatch();
    m_product->setUploaded({});
    collectURLAsync(row.link);
}

WorkbenchSnapshot *WorkbenchModel::storedSnapshot(const QString &offerId)
{
    if (offerId.isEmpty())
        return nullptr;
    const auto kept = m_snapshots.find(offerId);
    return kept == m_snapshots.end() ? nullptr : &*kept;
}

