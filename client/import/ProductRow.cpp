#include "import/ProductRow.h"

namespace {

struct Field
{
    const char *key;
    QString ProductRow::*member;
};

constexpr Field fields[] = {
    {"offerId", &ProductRow::offerId},
    {"title", &ProductRow::title},
    {"link", &ProductRow::link},
    {"image", &ProductRow::image},
    {"price", &ProductRow::price},
    {"sales", &ProductRow::sales},
    {"repurchaseRate", &ProductRow::repurchaseRate},
    {"shop", &ProductRow::shop},
    {"region", &ProductRow::region},
};

}

QJsonObject ProductRow::toJson() const
{
    QJsonObject object;
    for (const Field &field : fields)
        object.insert(QLatin1String(field.key), this->*field.member);
    return object;
}

std::optional<ProductRow> ProductRow::fromJson(const QJsonObject &object)
{
    ProductRow row;
    for (const Field &field : fields) {
        const QJsonValue value = object.value(QLatin1String(field.key));
        if (!value.isString())
            return std::nullopt;
        row.*field.member = value.toString();
    }
    return row;
}
