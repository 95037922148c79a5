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
};
