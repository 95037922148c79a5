#pragma once

#include "import/ProductRow.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The product list: the rows of the imported product-selection sheets, in
// list order, one role per field the sheet rows show. Holds a seller's whole
// list (a hundred thousand rows and more): a new list replaces the old one in
// one reset and new rows arrive in one insertion, never row by row.
class ProductListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The product list belongs to the workbench.")

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        OfferIdRole = Qt::UserRole + 1,
        TitleRole,
        LinkRole,
        ImageRole,
        PriceRole,
        SalesRole,
        RepurchaseRateRole,
        ShopRole,
        RegionRole,
    };
    Q_ENUM(Role)

    explicit ProductListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const QList<ProductRow> &rows() const { return m_rows; }
    // The row at `index`; an empty row outside the list.
    Q_INVOKABLE ProductRow at(int index) const;
    // The row whose offer id is `offerId`, or null.
    const ProductRow *find(const QString &offerId) const;

    // Replaces the whole list.
    void reset(QList<ProductRow> rows);
    // Adds rows at the end.
    void append(QList<ProductRow> rows);

signals:
    void countChanged();

private:
    QList<ProductRow> m_rows;
};
