/*
 * Serves a flat list of product rows to views, one role per field. Rows change by whole
 * replacement or by adding at the end, each between the model's begin and end calls so that views
 * follow. The count signal comes after, once the new rows are in place.
 */
#include "workbench/productlist/ProductListModel.h"

ProductListModel::ProductListModel(QObject *parent) : QAbstractListModel(parent) { }

int ProductListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent counts none.
    return parent.isValid() ? 0 : count();
}

QVariant ProductListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ProductRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case OfferIdRole:
        return row.offerId;
    case LinkRole:
        return row.link;
    case ImageRole:
        return row.image;
    case PriceRole:
        return row.price;
    case SalesRole:
        return row.sales;
    case RepurchaseRateRole:
        return row.repurchaseRate;
    case ShopRole:
        return row.shop;
    case RegionRole:
        return row.region;
    default:
        return {};
    }
}

QHash<int, QByteArray> ProductListModel::roleNames() const
{
    return {
        {OfferIdRole, "offerId"},
        {TitleRole, "title"},
        {LinkRole, "link"},
        {ImageRole, "image"},
        {PriceRole, "price"},
        {SalesRole, "sales"},
        {RepurchaseRateRole, "repurchaseRate"},
        {ShopRole, "shop"},
        {RegionRole, "region"},
    };
}

ProductRow ProductListModel::at(int index) const
{
    return index >= 0 && index < count() ? m_rows.at(index) : ProductRow();
}

// Walks the list from the start, so the first of duplicate ids wins. The pointer goes into m_rows:
// don't keep it past a reset or append.
const ProductRow *ProductListModel::find(const QString &offerId) const
{
    for (const ProductRow &row : m_rows) {
        if (row.offerId == offerId)
            return &row;
    }
    return nullptr;
}

void ProductListModel::reset(QList<ProductRow> rows)
{
    const int before = count();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    // Five rows replaced by five others give no count signal.
    if (count() != before)
        emit countChanged();
}

void ProductListModel::append(QList<ProductRow> rows)
{
    if (rows.isEmpty())
        return;
    // The last row is inclusive: two rows added to three announce 3 to 4.
    beginInsertRows({}, count(), count() + int(rows.size()) - 1);
    m_rows.append(std::move(rows));
    endInsertRows();
    emit countChanged();
}
