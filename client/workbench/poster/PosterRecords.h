#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The poster tool's record: one poster style. Plain values, as the shared records are
// (WorkbenchRecords.h); a list of them reaches QML through app/RecordLists.h.

// One poster style; identified by `key`.
struct PosterStyle
{
    Q_GADGET
    QML_VALUE_TYPE(posterStyle)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString desc MEMBER desc)
public:
    PosterStyle() = default;
    PosterStyle(QString key, QString name, QString desc)
        : key(std::move(key))
        , name(std::move(name))
        , desc(std::move(desc))
    {
    }

    QString key;
    QString name;
    QString desc;

    QString id() const { return key; }
};
