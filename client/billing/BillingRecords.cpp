/*
 * Constructors that build each billing record whole from values the caller has prepared; text and
 * lists are taken by value and moved into the fields, and nothing is checked or converted on the
 * way.
 */
#include "billing/BillingRecords.h"

BillingTier::BillingTier(QString key, QString name, qint64 price, qint64 monthlyPoints, bool featured,
                         QStringList features)
    : key(std::move(key))
    , name(std::move(name))
    , price(price)
    , monthlyPoints(monthlyPoints)
    , featured(featured)
    , features(std::move(features))
{
}

BillingPackage::BillingPackage(QString id, QString name, qint64 points, qint64 price)
    : id(std::move(id))
    , name(std::move(name))
    , points(points)
    , price(price)
{
}

BillingOrder::BillingOrder(QString id, QString title, QString status, QString statusText, QString time, qint64 amount,
                           bool payable)
    : id(std::move(id))
    , title(std::move(title))
    , status(std::move(status))
    , statusText(std::move(statusText))
    , time(std::move(time))
    , amount(amount)
    , payable(payable)
{
}

// The id is made here instead of passed in, so entries built from equal values still differ; a
// default-constructed entry keeps a null id.
LedgerEntry::LedgerEntry(QString time, QString type, QString note, qint64 change, qint64 balance)
    : id(QUuid::createUuid())
    , time(std::move(time))
    , type(std::move(type))
    , note(std::move(note))
    , change(change)
    , balance(balance)
{
}
