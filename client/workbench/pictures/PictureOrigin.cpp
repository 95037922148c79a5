#include "workbench/pictures/PictureOrigin.h"

void PictureOrigin::setOpenProduct(Product product)
{
    // Only a product that stays open renames: while another is opened (or
    // collected), the page's product still holds the name of the one before
    // for a moment.
    if (m_product && m_product->sameAs(m_open) && product.sameAs(m_open))
        m_product->name = product.name;
    m_open = std::move(product);
}

void PictureOrigin::take(const Product &product)
{
    m_product = product.sameAs(m_open) ? m_open : product;
}

QString PictureOrigin::note() const
{
    if (!m_product || m_product->sameAs(m_open))
        return QString();
    const QString &name = m_product->name;
    return QStringLiteral("来自「") + (name.isEmpty() ? QStringLiteral("商品") : name) + QStringLiteral("」");
}
