/*
 * Turns a row into a JSON object and back through member pointers; reading stops at the first key
 * that is absent or not a string, and ignores extra keys.
 */
#include "import/ProductRow.h"

QJsonObject ProductRow::toJson() const
{
    QJsonObject object;
    for (const ProductRowField &field : productRowFields)
        object.insert(field.key, this->*field.member);
    return object;
}

std::optional<ProductRow> ProductRow::fromJson(const QJsonObject &object)
{
    ProductRow row;
    for (const ProductRowField &field : productRowFields) {
        const QJsonValue value = object.value(field.key);
        if (!value.isString())
            return std::nullopt;
        row.*field.member = value.toString();
    }
    return row;
}
