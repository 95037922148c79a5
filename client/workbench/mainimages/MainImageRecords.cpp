/*
 * Builds the shot, queue and history records, giving each a fresh random id, so records built from
 * equal texts still differ, while a copy keeps its id.
 */
#include "workbench/mainimages/MainImageRecords.h"

Shot::Shot(QString key, QString label, QString sub)
    : id(QUuid::createUuid())
    , key(std::move(key))
    , label(std::move(label))
    , sub(std::move(sub))
{
}

GenQueueItem::GenQueueItem(int index, QString label, QString sub, QString status)
    : id(QUuid::createUuid())
    , index(index)
    , label(std::move(label))
    , sub(std::move(sub))
    , status(std::move(status))
{
}

GenBatch::GenBatch(QString time, QStringList images)
    : id(QUuid::createUuid())
    , time(std::move(time))
    , images(std::move(images))
{
}
