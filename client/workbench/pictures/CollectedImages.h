#pragma once

#include <QJsonObject>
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

}
