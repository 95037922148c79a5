#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <QUuid>

// The main-image tool's records: the shots of a preset set, the generate-all queue and the
// generation history. Plain values, as the shared records are (WorkbenchRecords.h); a list of them
// reaches QML through app/RecordLists.h.

// One main-image shot of a preset set. Keys repeat within a set, so a shot is
// known by its position in the set, never by its key.
struct Shot
{
    Q_GADGET
    QML_VALUE_TYPE(shot)
    Q_PROPERTY(QString id READ idText)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString sub MEMBER sub)
public:
    Shot() = default;
    Shot(QString key, QString label, QString sub);

    QUuid id;
    QString key;
    QString label;
    QString sub;

    QString idText() const { return id.toString(QUuid::WithoutBraces); }
};

// One entry of the generate-all queue; `status` changes in place.
struct GenQueueItem
{
    Q_GADGET
    QML_VALUE_TYPE(genQueueItem)
    Q_PROPERTY(QString id READ idText)
    Q_PROPERTY(int index MEMBER index)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString sub MEMBER sub)
    Q_PROPERTY(QString status MEMBER status)
public:
    GenQueueItem() = default;
    GenQueueItem(int index, QString label, QString sub, QString status);

    QUuid id;
    int index = 0;
    QString label;
    QString sub;
    QString status;

    QString idText() const { return id.toString(QUuid::WithoutBraces); }
};

// One batch of the generation history.
struct GenBatch
{
    Q_GADGET
    QML_VALUE_TYPE(genBatch)
    Q_PROPERTY(QString id READ idText)
    Q_PROPERTY(QString time MEMBER time)
    Q_PROPERTY(QStringList images MEMBER images)
public:
    GenBatch() = default;
    GenBatch(QString time, QStringList images);

    QUuid id;
    QString time;
    QStringList images;

    QString idText() const { return id.toString(QUuid::WithoutBraces); }
};
