/*
 * Compares what the constructor recorded of the landing with its present state. Each comparison
 * tests the QPointer first, so once the landing is destroyed all answer false, collectedSince
 * included; only alive() tells that case apart.
 */
#include "workbench/runs/RunGuard.h"

#include "workbench/runs/RunLanding.h"
#include "workbench/text/WorkbenchText.h"

RunGuard::RunGuard(RunLanding &landing)
    : m_landing(&landing)
    , m_offerId(landing.openOfferId())
    , m_productCollections(landing.collectionsInto(m_offerId))
    , m_collections(landing.collectionCount())
{
}

bool RunGuard::productOpen() const
{
    return m_landing && m_landing->openOfferId() == m_offerId;
}

bool RunGuard::productKept() const
{
    return m_landing && m_landing->collectionsInto(m_offerId) == m_productCollections;
}

bool RunGuard::productPlaced() const
{
    // productKept() comes first because it also proves m_landing non-null for the snapshot lookup.
    return productKept() && (productOpen() || (!m_offerId.isEmpty() && m_landing->snapshots().contains(m_offerId)));
}

bool RunGuard::skuKept() const
{
    return m_landing && m_landing->collectionCount() == m_collections;
}

bool RunGuard::collectedSince() const
{
    return m_landing && m_landing->collectionCount() != m_collections;
}

QString RunGuard::goneText(const QString &productName) const
{
    const QString name = WorkbenchText::trimSpaces(productName);
    QString why;
    // A replacement outranks the other reasons. productKept() is also false once the landing is
    // gone, so check alive() before asking for this text.
    if (!productKept())
        why = QStringLiteral("已被新采集的商品替换");
    else if (m_offerId.isEmpty())
        why = QStringLiteral("不在选品表中");
    else
        why = QStringLiteral("已不在工作台上");
    return QStringLiteral("「") + (name.isEmpty() ? QStringLiteral("商品") : name) + QStringLiteral("」") + why;
}
