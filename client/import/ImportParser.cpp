// The nine fields of a product row: their order in a sheet without a header
// row and the header labels of an exported sheet.

#include "import/ImportParser.h"

namespace ImportParser {

const QStringList &fieldOrder()
{
    static const QStringList order = {
        QStringLiteral("title"), QStringLiteral("offerId"), QStringLiteral("link"),
        QStringLiteral("image"), QStringLiteral("price"), QStringLiteral("sales"),
        QStringLiteral("repurchaseRate"), QStringLiteral("shop"), QStringLiteral("region"),
    };
    return order;
}

const QHash<QString, QString> &headerMap()
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("标题"), QStringLiteral("title")},
        {QStringLiteral("产品ID"), QStringLiteral("offerId")},
        {QStringLiteral("产品链接"), QStringLiteral("link")},
        {QStringLiteral("图片链接"), QStringLiteral("image")},
        {QStringLiteral("价格"), QStringLiteral("price")},
        {QStringLiteral("累计销量"), QStringLiteral("sales")},
        {QStringLiteral("复购率"), QStringLiteral("repurchaseRate")},
        {QStringLiteral("店铺名称"), QStringLiteral("shop")},
        {QStringLiteral("地址"), QStringLiteral("region")},
    };
    return map;
}

ProductRow rowFrom(const std::array<QString, 9> &values)
{
    ProductRow row;
    row.title = values[0];
    row.offerId = values[1];
    row.link = values[2];
    row.image = values[3];
    row.price = values[4];
    row.sales = values[5];
    row.repurchaseRate = values[6];
    row.shop = values[7];
    row.region = values[8];
    return row;
}

ProductRow rowFrom(std::array<QString, 9> &&values)
{
    ProductRow row;
    row.title = std::move(values[0]);
    row.offerId = std::move(values[1]);
    row.link = std::move(values[2]);
    row.image = std::move(values[3]);
    row.price = std::move(values[4]);
    row.sales = std::move(values[5]);
    row.repurchaseRate = std::move(values[6]);
    row.shop = std::move(values[7]);
    row.region = std::move(values[8]);
    return row;
}

}
