#include "workbench/runs/RunGuard.h"

#include "workbench/model/WorkbenchModel.h"

RunGuard::RunGuard(WorkbenchModel &model)
    : m_model(&model),
      m_offerId(model.currentOfferId()),
      m_productCollections(model.collectionsInto(m_offerId)),
      m_collections(model.collectionCount()),
      m_detailResets(model.detail()->resetCount())
{
}

bool RunGuard::productOpen() const
{
    return m_model && m_model->currentOfferId() == m_offerId;
}

bool RunGuard::productKept() const
{
    return m_model && m_model->collectionsInto(m_offerId) == m_productCollections;
}

bool RunGuard::skuKept() const
{
    return m_model && m_model->collectionCount() == m_collections;
}

bool RunGuard::detailKept() const
{
    return m_model && m_model->detail()->resetCount() == m_detailResets;
}
