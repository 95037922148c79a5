#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QUuid>

// The page's record: one marketplace tab of its top bar. Plain values, as the shared records are
// (WorkbenchRecords.h); a list of them reaches QML through app/RecordLists.h.

// One marketplace tab of the top bar.
struct PlatformTab
{
    Q_GADGET
    QML_VALUE_TYPE(platformTab)
    Q_PROPERTY(QString id READ idText)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(bool cross MEMBER cross)
public:
    PlatformTab() = default;
    PlatformTab(QString key, QString name, bool cross);

    QUuid id;
    QString key;
    QString name;
    bool cross = false;

    QString idText() const { return id.toString(QUuid::WithoutBraces); }
};
