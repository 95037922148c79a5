/*
 * Keeps the shop choices of the workbench: each setter stores its text and then announces it, even
 * when it is unchanged.
 */
#include "workbench/runs/ShopSettings.h"

ShopSettings::ShopSettings(QObject *parent) : QObject(parent) { }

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
