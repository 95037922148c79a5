/*
 * Gives each new tile and queue entry a fresh random id, so two made for the same module key stay
 * distinguishable.
 */
#include "workbench/detail/DetailRecords.h"

DetailTile::DetailTile(QString key, QString title, QString src)
    : id(QUuid::createUuid())
    , key(std::move(key))
    , title(std::move(title))
    , src(std::move(src))
{
}

DetailQueueItem::DetailQueueItem(QString key, QString title, QString status)
    : id(QUuid::createUuid())
    , key(std::move(key))
    , title(std::move(title))
    , status(std::move(status))
{
}
