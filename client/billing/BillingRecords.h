#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

// The billing page's value records. Each is built whole and never changed;
// `id` is its identity in lists. Money is whole yuan and points are whole
// points, both 64-bit.

// A monthly plan on sale. Its id is its key ("starter", "pro", "business"),
// the item key of a plan order and the plan the service reports for a member.
struct BillingTier
{
    Q_GADGET
    QML_VALUE_TYPE(billingTier)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(qint64 price MEMBER price)
    Q_PROPERTY(qint64 monthlyPoints MEMBER monthlyPoints)
    Q_PROPERTY(bool featured MEMBER featured)
    Q_PROPERTY(QStringList features MEMBER features)
public:
    BillingTier() = default;
    BillingTier(QString key, QString name, qint64 price, qint64 monthlyPoints, bool featured, QStringList features);

    QString id() const { return key; }

    QString key;
    QString name;
    qint64 price = 0;
    qint64 monthlyPoints = 0;
    bool featured = false;
    QStringList features;
};

// A one-off points pack; `id` is the item key of a pack order. The points it
// grants are `points`, not the number inside the key.
struct BillingPackage
{
    Q_GADGET
    QML_VALUE_TYPE(billingPackage)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(qint64 points MEMBER points)
    Q_PROPERTY(qint64 price MEMBER price)
public:
    BillingPackage() = default;
    BillingPackage(QString id, QString name, qint64 points, qint64 price);

    QString id;
    QString name;
    qint64 points = 0;
    qint64 price = 0;
};

// One order of the account's history, ready for display: `status` exactly as
// the service sent it, `statusText` its label, `time` already formatted.
// `id` is empty when the service gave none.
struct BillingOrder
{
    Q_GADGET
    QML_VALUE_TYPE(billingOrder)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(QString statusText MEMBER statusText)
    Q_PROPERTY(QString time MEMBER time)
    Q_PROPERTY(qint64 amount MEMBER amount)
    Q_PROPERTY(bool payable MEMBER payable)
public:
    BillingOrder() = default;
    BillingOrder(QString id, QString title, QString status, QString statusText, QString time, qint64 amount,
                 bool payable);

    QString id;
    QString title;
    QString status;
    QString statusText;
    QString time;
    qint64 amount = 0;
    bool payable = false;
};

// One row of the points ledger. The service gives rows no identity, so each
// entry makes its own random one: the same row gets a new id at every load.
struct LedgerEntry
{
    Q_GADGET
    QML_VALUE_TYPE(ledgerEntry)
    Q_PROPERTY(QString id READ idText)
    Q_PROPERTY(QString time MEMBER time)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString note MEMBER note)
    Q_PROPERTY(qint64 change MEMBER change)
    Q_PROPERTY(qint64 balance MEMBER balance)
public:
    LedgerEntry() = default;
    LedgerEntry(QString time, QString type, QString note, qint64 change, qint64 balance);

    QString idText() const { return id.toString(QUuid::WithoutBraces); }

    QUuid id;
    QString time;
    QString type;
    QString note;
    qint64 change = 0;
    qint64 balance = 0;
};

// One line of the cost table: what a feature costs per use (0: free).
struct BillingCost
{
    Q_GADGET
    QML_VALUE_TYPE(billingCost)
    Q_PROPERTY(QString feature MEMBER feature)
    Q_PROPERTY(qint64 points MEMBER points)
public:
    QString feature;
    qint64 points = 0;
};

Q_DECLARE_METATYPE(BillingTier)
Q_DECLARE_METATYPE(BillingPackage)
Q_DECLARE_METATYPE(BillingOrder)
Q_DECLARE_METATYPE(LedgerEntry)
Q_DECLARE_METATYPE(BillingCost)
