#include "workbench/product/WorkbenchRecords.h"

#include <QJsonValue>

Shot::Shot(QString key, QString label, QString sub)
    : id(QUuid::createUuid()), key(std::move(key)), label(std::move(label)), sub(std::move(sub))
{
}

std::optional<GenImage> GenImage::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonValue src = value.toObject().value(QStringLiteral("src"));
    if (!src.isString())
        return std::nullopt;
    return GenImage(src.toString());
}

GenQueueItem::GenQueueItem(int index, QString label, QString sub, QString status)
    : id(QUuid::createUuid()), index(index), label(std::move(label)), sub(std::move(sub)), status(std::move(status))
{
}

GenBatch::GenBatch(QString time, QStringList images)
    : id(QUuid::createUuid()), time(std::move(time)), images(std::move(images))
{
}

PlatformTab::PlatformTab(QString key, QString name, bool cross)
    : id(QUuid::createUuid()), key(std::move(key)), name(std::move(name)), cross(cross)
{
}

DetailTile::DetailTile(QString key, QString title, QString src)
    : id(QUuid::createUuid()), key(std::move(key)), title(std::move(title)), src(std::move(src))
{
}

DetailQueueItem::DetailQueueItem(QString key, QString title, QString status)
    : id(QUuid::createUuid()), key(std::move(key)), title(std::move(title)), status(std::move(status))
{
}

ProductVideo::ProductVideo(QString id, QString offerId, QString name, QString url, QString aspect,
                           QString timeLabel, bool isSource)
    : id(std::move(id)), offerId(std::move(offerId)), name(std::move(name)), url(std::move(url)),
      aspect(std::move(aspect)), timeLabel(std::move(timeLabel)), isSource(isSource)
{
}

KeepOption::KeepOption(QString key, QString label, QString desc, QString prompt, QString en)
    : key(std::move(key)), label(std::move(label)), desc(std::move(desc)), prompt(std::move(prompt)), en(std::move(en))
{
}
