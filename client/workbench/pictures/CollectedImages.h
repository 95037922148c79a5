#pragma once

#include "service/ServiceTransport.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// Image sources named by a collected product record.
namespace CollectedImages {

// The source one member names: a text, or the first non-empty text of an
// object's usual picture keys; "//" links get "https:".
QString sourceFrom(const QJsonValue &value);
// The product's photos: its main photo, then its images, detail images and
// item images, each usable source once, at most 12.
QStringList photoSources(const QJsonObject &product);
// Its SKU pictures ("skuImages", else "itemImages"), at most 24.
QStringList skuSources(const QJsonObject &product);

// The photos of a collection as they came down.
struct Downloaded
{
    QStringList photos; // each a data URL of a picture whole
    QStringList sources; // the source each of `photos` came from
    qsizetype broken = 0; // pictures left out for not decoding whole

    // What the collection's message adds for the pictures left out: empty
    // when none was, else "，<n> 张图片无法读取（文件不完整或已损坏），未采用".
    QString brokenNote() const;
};

// `sources` downloaded one after the other, all within `due`: a photo still
// out when it passes, and those not yet asked for, are left out. Only what
// decodes as a picture within the bounds is kept (not an error page, an empty
// body or a picture too large to show), and only a picture whole: one cut
// short (PhotoCheck) would be paid for with every picture made of it. Each is
// checked on a worker, its verdict remembered for the runs that send it.
// Stops, giving what came so far, once `owner` is gone.
QCoro::Task<Downloaded> download(ServiceTransport transport, QStringList sources, QDeadlineTimer due,
                                 QPointer<QObject> owner);

}
