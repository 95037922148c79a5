#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QtQml/qqmlregistration.h>
#include <optional>

// One product of the product list, as a product-selection sheet gives it. Every
// field is text, kept as the sheet wrote it; `offerId` is the row's identity.
// Built empty or memberwise in field order (ProductRow{offerId, title, link}),
// fields left out being empty.
struct ProductRow
{
    Q_GADGET
    QML_VALUE_TYPE(productRow)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString offerId MEMBER offerId)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString link MEMBER link)
    Q_PROPERTY(QString image MEMBER image)
    Q_PROPERTY(QString price MEMBER price)
    Q_PROPERTY(QString sales MEMBER sales)
    Q_PROPERTY(QString repurchaseRate MEMBER repurchaseRate)
    Q_PROPERTY(QString shop MEMBER shop)
    Q_PROPERTY(QString region MEMBER region)

public:
    QString offerId{};
    QString title{};
    QString link{};
    QString image{};
    QString price{};
    QString sales{};
    QString repurchaseRate{};
    QString shop{};
    QString region{};

    QString id() const { return offerId; }

    // The draft file's form: an object with exactly the nine members, all strings.
    QJsonObject toJson() const;
    // Requires all nine members as strings; anything else gives nothing.
    static std::optional<ProductRow> fromJson(const QJsonObject &object);

    friend bool operator==(const ProductRow &, const ProductRow &) = default;
};

// The nine members of a row's JSON form, each the field of the same name, a
// string: toJson, fromJson and the draft's reader go by this one list.
struct ProductRowField
{
    QStringView key;
    QString ProductRow::*member;
};
inline constexpr ProductRowField productRowFields[] = {
    {u"offerId", &ProductRow::offerId},
    {u"title", &ProductRow::title},
    {u"link", &ProductRow::link},
    {u"image", &ProductRow::image},
    {u"price", &ProductRow::price},
    {u"sales", &ProductRow::sales},
    {u"repurchaseRate", &ProductRow::repurchaseRate},
    {u"shop", &ProductRow::shop},
    {u"region", &ProductRow::region},
};

// Nine QStrings move by their bytes, so lists of rows grow by reallocation.
Q_DECLARE_TYPEINFO(ProductRow, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(ProductRow)
