#include "workbench/runs/RunGuard.h"

#include "workbench/runs/RunLanding.h"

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

bool RunGuard::skuKept() const
{
    return m_landing && m_landing->collectionCount() == m_collections;
}

bool RunGuard::collectedSince() const
{
    return m_landing && m_landing->collectionCount() != m_collections;
}
