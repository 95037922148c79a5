#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QUuid>

// The detail tool's records: its modules, its tiles and its queue. Plain values, as the shared
// records are (WorkbenchRecords.h); a list of them reaches QML through app/RecordLists.h.

// One module of the detail page.
struct DetailModule
{
    Q_GADGET
    QML_VALUE_TYPE(detailModule)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString title MEMBER title)
public:
    DetailModule() = default;
    DetailModule(QString key, QString title) : key(std::move(key)), title(std::move(title)) { }

    QString key;
    QString title;
};

// One generated detail-page image.
struct DetailTile
{
    Q_GADGET
    QML_VALUE_TYPE(detailTile)
    Q_PROPERTY(QString id READ idText)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString src MEMBER src)
public:
    DetailTile() = default;
    DetailTile(QString key, QString title, QString src);

    QUuid id;
    QString key;
    QString title;
    QString src;

    QString idText() const { return id.toString(QUuid::WithoutBraces); }
};

// One entry of the detail-page queue; `status` changes in place.
struct DetailQueueItem
{
    Q_GADGET
    QML_VALUE_TYPE(detailQueueItem)
    Q_PROPERTY(QString id READ idText)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString status MEMBER status)
public:
    DetailQueueItem() = default;
    DetailQueueItem(QString key, QString title, QString status);

    QUuid id;
    QString key;
    QString title;
    QString status;

    QString idText() const { return id.toString(QUuid::WithoutBraces); }
};
