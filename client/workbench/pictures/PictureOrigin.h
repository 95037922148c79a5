#pragma once

#include <QString>

#include <optional>

// Which product a tool's pictures (or texts) came from, told apart from the
// product open now. Results that stay when another product is opened (the SKU
// pictures of the last collection and their white images, the detail results,
// the poster, the English copy) keep the product they belong to: their exports
// are named after it, and the tool says whose they are while that product is
// not the open one.
//
// The page tells every origin which product is open (its offer ID, empty for
// one not in the product list, and its name) whenever either changes; the
// tool takes the open product as the origin when its pictures come in, or,
// for a result that lands after the seller may have opened another product,
// the product noted when its run began.
class PictureOrigin
{
public:
    // A product as the page told it.
    struct Product
    {
        QString offerId;
        QString name;
    };

    // The product open now. While it is the pictures' own, a change of its
    // name (the seller's edit) is their product's name too.
    void setOpenProduct(const QString &offerId, const QString &name);
    // The pictures that come in now are the open product's.
    void takeOpenProduct() { take(openProduct()); }
    // The product open now, to note when a run begins.
    Product openProduct() const { return {m_openOfferId, m_openName}; }
    // The pictures that come in now were made for `product`, noted when their
    // run began; named as it is now when it is still the open one.
    void take(const Product &product);

    // The name of the pictures' product as it was last seen; the open
    // product's while no pictures came in.
    const QString &name() const { return m_offerId ? m_name : m_openName; }
    // "来自「<name>」" while the pictures are not the open product's; else empty.
    QString note() const;

private:
    QString m_openOfferId;
    QString m_openName;
    std::optional<QString> m_offerId; // nothing: no pictures came in
    QString m_name;
};
