#pragma once

#include <QString>

#include <optional>

// Which product a tool's pictures (or texts) came from, told apart from the
// product open now. Results that stay when another product is opened (the SKU
// pictures of the last collection and their white images, the detail plan and results,
// the poster, the English copy) keep the product they belong to: their exports
// are named after it, and the tool says whose they are while that product is
// not the open one.
//
// A product is known by its offer ID (empty for one not in the product list)
// and by how many collections had been applied under that ID: a collection
// puts another product in the open one's place under the same ID (every
// pasted link's product has the empty one), so results made before it are
// another product's.
//
// The page tells every origin which product is open (its offer ID, the
// collections under it, and its name) whenever one of them changes; the tool
// takes the open product as the origin when its pictures come in, or, for a
// result that lands after the seller may have opened or collected another
// product, the product noted when its run began.
class PictureOrigin
{
public:
    // A product as the page told it.
    struct Product
    {
        QString offerId;
        // The collections applied under offerId when the product was told.
        quint64 collections = 0;
        QString name;

        // The same product, whatever it is named.
        bool sameAs(const Product &other) const { return offerId == other.offerId && collections == other.collections; }
    };

    // The product open now. While it is the pictures' own, a change of its
    // name (the seller's edit) is their product's name too.
    void setOpenProduct(Product product);
    // The pictures that come in now are the open product's.
    void takeOpenProduct() { take(m_open); }
    // The product open now, to note when a run begins.
    const Product &openProduct() const { return m_open; }
    // The pictures that come in now were made for `product`, noted when their
    // run began; named as it is now when it is still the open one.
    void take(const Product &product);

    // The pictures came in for `product` (the same product, whatever it is named).
    bool madeFor(const Product &product) const { return m_product && m_product->sameAs(product); }
    // The name of the pictures' product as it was last seen; the open
    // product's while no pictures came in.
    const QString &name() const { return m_product ? m_product->name : m_open.name; }
    // The offer ID of the pictures' product (empty for one not in the product
    // list); the open product's while no pictures came in.
    const QString &offerId() const { return m_product ? m_product->offerId : m_open.offerId; }
    // "来自「<name>」" while the pictures are not the open product's; else empty.
    QString note() const;

private:
    Product m_open;
    std::optional<Product> m_product; // nothing: no pictures came in
};
