/*
 * Remembers which product was open when a run began and compares it with the model's current one
 * on demand.
 */
#include "workbench/mainimages/RunGuard.h"

#include "workbench/model/WorkbenchModel.h"

RunGuard::RunGuard(WorkbenchModel &model)
    : m_model(&model), m_offerId(model.currentOfferId()), m_productEpoch(model.productEpoch())
{
}

bool RunGuard::holds() const
{
    return m_model && m_model->currentOfferId() == m_offerId && m_model->productEpoch() == m_productEpoch;
}
