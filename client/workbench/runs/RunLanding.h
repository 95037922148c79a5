#pragma once

#include "workbench/product/WorkbenchSnapshot.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>

class ProductListModel;

// Where a run's result lands, as the page keeps it: the product open now (its
// offer ID, empty for one not in the product list), the state kept for each
// product of the list that is not open, how many collections were applied (in
// all and under each product key), which RunGuard compares, and the titles of
// the product list a result that went elsewhere names. Made with the tools
// (WorkbenchTools), as its child; the page changes it, the runs read it.
class RunLanding : public QObject
{
    Q_OBJECT

public:
    explicit RunLanding(const ProductListModel &productList, QObject *parent = nullptr);

    const QString &openOfferId() const { return m_openOfferId; }
    void setOpenOfferId(QString offerId) { m_openOfferId = std::move(offerId); }

    // The state kept for each product of the list while another is open.
    QMap<QString, WorkbenchSnapshot> &snapshots() { return m_snapshots; }
    const QMap<QString, WorkbenchSnapshot> &snapshots() const { return m_snapshots; }
    // The state kept for a product of the list while another is open, for a
    // run's result that belongs to it; null for an empty key or a product
    // with no state kept.
    WorkbenchSnapshot *storedSnapshot(const QString &offerId);

    // How many collections were applied, in all and under one product key.
    quint64 collectionCount() const { return m_collectionCount; }
    quint64 collectionsInto(const QString &offerId) const { return m_collectionsInto.value(offerId); }
    // A collection applied to the product open now: another product takes
    // its place under the same offer ID. The page notes it before it sets the
    // collected product's texts, whose name then tells the tools (see
    // PictureOrigin) that the product open is a new one.
    void noteCollection();

    // The title of a product of the list; "商品" when it has none or is not listed.
    QString productTitleOf(const QString &offerId) const;

private:
    const ProductListModel &m_productList;
    QString m_openOfferId;
    QMap<QString, WorkbenchSnapshot> m_snapshots;
    quint64 m_collectionCount = 0;
    QHash<QString, quint64> m_collectionsInto;
};
