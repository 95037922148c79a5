/*
 * Keeps the state that RunGuard compares and that late results are written into.
 */
#include "workbench/runs/RunLanding.h"

#include "workbench/productlist/ProductListModel.h"

RunLanding::RunLanding(const ProductListModel &productList, QObject *parent)
    : QObject(parent)
    , m_productList(productList)
{
}

WorkbenchSnapshot *RunLanding::storedSnapshot(const QString &offerId)
{
    if (offerId.isEmpty())
        return nullptr;
    const auto kept = m_snapshots.find(offerId);
    // Points into m_snapshots itself, so do not hold it across changes to the map.
    return kept == m_snapshots.end() ? nullptr : &*kept;
}

void RunLanding::noteCollection()
{
    ++m_collectionCount;
    // A first collection creates the counter at 0 and makes it 1; unlisted products share the
    // empty ID's counter.
    ++m_collectionsInto[m_openOfferId];
}

QString RunLanding::productTitleOf(const QString &offerId) const
{
    const ProductRow *row = m_productList.find(offerId);
    return row && !row->title.isEmpty() ? row->title : QStringLiteral("商品");
}
