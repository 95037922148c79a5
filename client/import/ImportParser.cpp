// The nine fields of a product row: their order in a sheet without a header
// row, the header labels of an exported sheet, and the message that names
// them when no product row was found.

#include "import/ImportParser.h"

namespace ImportParser {

const QStringList &fieldOrder()
{
    static const QStringList order = {
        QStringLiteral("title"),          QStringLiteral("offerId"), QStringLiteral("link"),
        QStringLiteral("image"),          QStringLiteral("price"),   QStringLiteral("sales"),
        QStringLiteral("repurchaseRate"), QStringLiteral("shop"),    QStringLiteral("region"),
    };
    return order;
}

const QStringList &headerLabels()
{
    static const QStringList labels = {
        QStringLiteral("标题"),     QStringLiteral("产品ID"),   QStringLiteral("产品链接"),
        QStringLiteral("图片链接"), QStringLiteral("价格"),     QStringLiteral("累计销量"),
        QStringLiteral("复购率"),   QStringLiteral("店铺名称"), QStringLiteral("地址"),
    };
    return labels;
}

const QHash<QString, QString> &headerMap()
{
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> labels;
        for (qsizetype i = 0; i < fieldOrder().size(); ++i)
            labels.insert(headerLabels().at(i), fieldOrder().at(i));
        return labels;
    }();
    return map;
}

const QString &noRowsMessage()
{
    // A sheet of other columns, or one whose lines split into too few fields,
    // gives no row: the seller learns what a product line holds.
    static const QString message = QStringLiteral("没有解析出可用的产品行，请确认是 1688 选品导出的 .xlsx/.txt/.csv"
                                                  "（应有这 %1 列，依次为：%2）")
                                       .arg(headerLabels().size())
                                       .arg(headerLabels().join(u'、'));
    return message;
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
