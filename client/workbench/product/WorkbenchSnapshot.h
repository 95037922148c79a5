#pragma once

#include "workbench/pictures/ImageSource.h"
#include "workbench/product/WorkbenchRecords.h"

#include <QMap>
#include <QSet>
#include <QString>

// The saved main-image work of one product: fields mirroring the product's
// fields of the same names (WorkbenchProduct capture and restore). Kept for
// each product of the list that is not open, and in the draft file, where each
// field is a member of the same name, listed in DraftMembers::snapshot.
//
// `platform` and `shopPreset` are the shop settings of the same names as they
// stood when the product was left: together they choose the shot set its main
// images were made for (MainImageTool::shotsFor), whose positions are the keys
// of `generated`, so they come back with the product. Drafts written before
// they were kept hold neither and read as the settings every launch starts
// with ("taobao", "lunebo").
struct WorkbenchSnapshot
{
    QString productName;
    QString title;
    QString subtitle;
    QString pointsText;
    QString proof;
    QString category;
    QString linkGroup;
    QList<ImageSource> uploaded;
    int refIndex = 0;
    QMap<int, GenImage> generated;
    QSet<int> newShots;
    int activeShot = 0;
    QString compareMode = QStringLiteral("before");
    QString canvasMode = QStringLiteral("material");
    double sliderPct = 50.0;
    QString productVideoUrl;
    QString platform = QStringLiteral("taobao");
    QString shopPreset = QStringLiteral("lunebo");
};
