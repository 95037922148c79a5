#pragma once

#include "import/ProductRow.h"
#include "workbench/pictures/ImageSource.h"
#include "prompt/VisualGroupPalette.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The workbench's small value records. Plain values: copied on assignment,
// holding no reference to the model or to each other. Records with a UUID
// identity make it themselves when built; views list them by `id`.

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

// One generated image; the only record written to the draft.
struct GenImage
{
    Q_GADGET
    QML_VALUE_TYPE(genImage)
    Q_PROPERTY(QString src READ srcText)
public:
    GenImage() = default;
    explicit GenImage(ImageSource src) : src(std::move(src)) {}

    ImageSource src;

    QString srcText() const { return src.toString(); }

    // Requires "src" as a string; other members are ignored.
    static std::optional<GenImage> fromJson(const QJsonValue &value);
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

// One module of the detail page.
struct DetailModule
{
    Q_GADGET
    QML_VALUE_TYPE(detailModule)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString title MEMBER title)
public:
    DetailModule() = default;
    DetailModule(QString key, QString title) : key(std::move(key)), title(std::move(title)) {}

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
        : key(std::move(key)), name(std::move(name)), desc(std::move(desc))
    {
    }

    QString key;
    QString name;
    QString desc;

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
    SkuMeta(QString name, QString price) : name(std::move(name)), price(std::move(price)) {}

    QString name;
    QString price;
};

// A list of records that QML reads (a Q_PROPERTY of QList<Record>) is
// registered as a QML sequence by the QML module itself: app/RecordLists.h.
