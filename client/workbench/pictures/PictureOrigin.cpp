#include "workbench/pictures/PictureOrigin.h"

void PictureOrigin::setOpenProduct(const QString &offerId, const QString &name)
{
    // Only a product that stays open renames: while another is opened, the
    // page's product still holds the name of the one before for a moment.
    if (m_offerId && *m_offerId == m_openOfferId && offerId == m_openOfferId)
        m_name = name;
    m_openOfferId = offerId;
    m_openName = name;
}

void PictureOrigin::take(const Product &product)
{
    m_offerId = product.offerId;
    m_name = product.offerId == m_openOfferId ? m_openName : product.name;
}

QString PictureOrigin::note() const
{
    if (!m_offerId || *m_offerId == m_openOfferId)
        return QString();
    return QStringLiteral("来自「") + (m_name.isEmpty() ? QStringLiteral("商品") : m_name) + QStringLiteral("」");
}
