#pragma once

#include "import/ProductRow.h"
#include "workbench/pictures/ImageSource.h"
#include "prompt/VisualGroupPalette.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The small value records that more than one part of the workbench uses (a
// record of one tool alone stands in that tool's folder: MainImageRecords.h,
// DetailRecords.h, ...). Plain values: copied on assignment, holding no
// reference to the model or to each other. Records with a UUID identity make
// it themselves when built; views list them by `id`.

// One generated image; the only record written to the draft.
struct GenImage
{
    Q_GADGET
    QML_VALUE_TYPE(genImage)
    Q_PROPERTY(QString src READ srcText)
public:
    GenImage() = default;
    explicit GenImage(ImageSource src) : src(std::move(src)) { }

    ImageSource src;

    QString srcText() const { return src.toString(); }

    // Requires "src" as a string; other members are ignored.
    static std::optional<GenImage> fromJson(const QJsonValue &value);
};

// One way of keeping the reference photo; identified by `key`.
struct KeepOption
{
    Q_GADGET
    QML_VALUE_TYPE(keepOption)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString desc MEMBER desc)
    Q_PROPERTY(QString prompt MEMBER prompt)
    Q_PROPERTY(QString en MEMBER en)
public:
    KeepOption() = default;
    KeepOption(QString key, QString label, QString desc, QString prompt, QString en);

    QString key;
    QString label;
    QString desc;
    QString prompt;
    QString en;

    QString id() const { return key; }
};

// Name and price of a collected SKU picture.
struct SkuMeta
{
    Q_GADGET
    QML_VALUE_TYPE(skuMeta)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString price MEMBER price)
public:
    SkuMeta() = default;
    SkuMeta(QString name, QString price) : name(std::move(name)), price(std::move(price)) { }

    QString name;
    QString price;
};

// A list of records that QML reads (a Q_PROPERTY of QList<Record>) is
// registered as a QML sequence by the QML module itself: app/RecordLists.h.
