#pragma once

#include <QPointer>
#include <QString>

class WorkbenchModel;

// Notes the product a generation or collection run began for, so that a result
// never lands in another product. Take one before the run's first co_await and
// ask holds() after every co_await:
//
//     const RunGuard guard(*this);
//     const QJsonObject reply = co_await m_backend.generateImage(body, token);
//     if (!guard.holds())
//         co_return; // the model is gone or shows another product: drop the result
//
// It stops holding when the model is destroyed, when `currentOfferId` changes,
// or when the model's product counter advances (opening a product of the list,
// applying a collected product). alive() tells the first case apart: only a
// live model may have its busy flags cleared.
class RunGuard
{
public:
    explicit RunGuard(WorkbenchModel &model);

    bool holds() const;
    bool alive() const { return !m_model.isNull(); }

private:
    QPointer<WorkbenchModel> m_model;
    QString m_offerId;
    quint64 m_productEpoch = 0;
};
