#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The video tool's record: one video of its history. Plain values, as the shared records are
// (WorkbenchRecords.h); a list of them reaches QML through app/RecordLists.h.

// One entry of the video history; its identity is the video link.
struct ProductVideo
{
    Q_GADGET
    QML_VALUE_TYPE(productVideo)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString offerId MEMBER offerId)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString aspect MEMBER aspect)
    Q_PROPERTY(QString timeLabel MEMBER timeLabel)
    Q_PROPERTY(bool isSource MEMBER isSource)
public:
    ProductVideo() = default;
    ProductVideo(QString id, QString offerId, QString name, QString url, QString aspect, QString timeLabel,
                 bool isSource = false);

    QString id;
    QString offerId;
    QString name;
    QString url;
    QString aspect;
    QString timeLabel;
    bool isSource = false;
};
