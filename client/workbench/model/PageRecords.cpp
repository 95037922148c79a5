/*
 * Gives each tab built from values a fresh random id.
 */
#include "workbench/model/PageRecords.h"

PlatformTab::PlatformTab(QString key, QString name, bool cross)
    : id(QUuid::createUuid())
    , key(std::move(key))
    , name(std::move(name))
    , cross(cross)
{
}
