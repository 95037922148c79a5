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

// The name a collected photo is given in a message: its link's file name
// without control or format characters, cut to 24 characters (the last "…"),
// or, for a link without one and a data URL, "第 <n> 张" by its place among
// the product's photos (`index` from 0).
QString photoName(const QString &source, qsizetype index);

// The photos of a collection as they came down, and the names (photoName)
// of those left out, by why.
struct Downloaded
{
    QStringList photos; // each a data URL of a picture whole
    QStringList sources; // the source each of `photos` came from
    QStringList unreadable; // no picture, or one that does not decode whole
    QStringList tooLarge; // a picture too large for the workbench to show or use
    QStringList notDownloaded; // a dead link, or one that did not answer in time

    // What the collection's message adds for the photos left out, each
    // named: empty when none was, else "，" and, joined by "；",
    // "图片「a.jpg」无法读取（文件不完整或已损坏），未采用", "图片「b.png」尺寸过大，无法使用（…），未采用",
    // "图片「c.jpg」无法下载，未采用".
    QString leftOutNote() const;
};

// `sources` downloaded one after the other, all within `due`: a photo still
// out when it passes, and those not yet asked for, are left out. Only a
// picture whole is kept (PhotoCheck: one cut short would be paid for with
// every picture made of it) that decodes within the bounds (not an error
// page, an empty body or a picture too large to show). Each is checked on a
// worker, its verdict remembered for the runs that send it; each left out is
// named. Stops, giving what came so far, once `owner` is gone.
QCoro::Task<Downloaded> download(ServiceTransport transport, QStringList sources, QDeadlineTimer due,
                                 QPointer<QObject> owner);

}
