#pragma once

#include "prompt/VisualGroupPalette.h"
#include "import/ProductRow.h"
#include "workbench/detail/DetailRecords.h"
#include "workbench/mainimages/MainImageRecords.h"
#include "workbench/model/PageRecords.h"
#include "workbench/poster/PosterRecords.h"
#include "workbench/product/WorkbenchRecords.h"
#include "workbench/tools/ToolRow.h"
#include "workbench/video/VideoRecords.h"

#include <QList>
#include <QtQml/qqml.h>

// The floors' libraries give the QML module their types; a list of records as
// a QML sequence is registered here, by the module itself, since a sequence
// does not travel that way. A Q_PROPERTY of a new QList<Record> type adds its
// sequence here.

// Lists of records reach QML as read-only arrays of their value types.
struct ShotListForeign
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<Shot>)
    QML_SEQUENTIAL_CONTAINER(Shot)
};

struct GenQueueItemListForeign
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<GenQueueItem>)
    QML_SEQUENTIAL_CONTAINER(GenQueueItem)
};

struct GenBatchListForeign
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<GenBatch>)
    QML_SEQUENTIAL_CONTAINER(GenBatch)
};

struct PlatformTabListForeign
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<PlatformTab>)
    QML_SEQUENTIAL_CONTAINER(PlatformTab)
};

struct DetailModuleListForeign
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<DetailModule>)
    QML_SEQUENTIAL_CONTAINER(DetailModule)
};

struct DetailTileListForeign
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<DetailTile>)
    QML_SEQUENTIAL_CONTAINER(DetailTile)
};

struct DetailQueueItemListForeign
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<DetailQueueItem>)
    QML_SEQUENTIAL_CONTAINER(DetailQueueItem)
};

struct ProductVideoListForeign
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<ProductVideo>)
    QML_SEQUENTIAL_CONTAINER(ProductVideo)
};

struct KeepOptionListForeign
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<KeepOption>)
    QML_SEQUENTIAL_CONTAINER(KeepOption)
};

struct PosterStyleListForeign
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<PosterStyle>)
    QML_SEQUENTIAL_CONTAINER(PosterStyle)
};

struct VisualGroupListForeign
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<VisualGroup>)
    QML_SEQUENTIAL_CONTAINER(VisualGroup)
};

struct ToolRowListForeign
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<ToolRow>)
    QML_SEQUENTIAL_CONTAINER(ToolRow)
};
