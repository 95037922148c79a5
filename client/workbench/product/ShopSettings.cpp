/*
 * Stores three shop settings and announces each store; setPlatform takes any key unchecked, so a
 * caller with a value from outside asks isPlatform first, as WorkbenchProduct::restore does.
 */
#include "workbench/product/ShopSettings.h"

ShopSettings::ShopSettings(QObject *parent) : QObject(parent) { }

bool ShopSettings::isPlatform(const QString &key)
{
    return key == QLatin1String("taobao") || key == QLatin1String("pdd") || key == QLatin1String("douyin")
        || key == QLatin1String("tiktok");
}

void ShopSettings::setPlatform(QString value)
{
    m_platform = std::move(value);
    emit platformChanged();
}

void ShopSettings::setShopPreset(QString value)
{
    m_shopPreset = std::move(value);
    emit shopPresetChanged();
}

void ShopSettings::setComp(QString value)
{
    m_comp = std::move(value);
    emit compChanged();
}
