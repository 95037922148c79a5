#pragma once

#include "workbench/model/ImageSource.h"
#include "workbench/model/WorkbenchRecords.h"

#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class DraftJsonReader;
class DraftJsonWriter;

// The saved main-image work of one product: sixteen fields mirroring the
// workbench model's fields of the same names. Kept per product in the model's
// snapshot map and in the draft file, where each field is a member of the same
// name and every member is required on reading.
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

    // Read from the draft text at the reader's position: all sixteen members
    // with their JSON types; integers must be finite and inside int (fractions
    // are cut toward zero); "generated" member names must be decimal integers.
    // Anything else gives nothing.
    static std::optional<WorkbenchSnapshot> read(DraftJsonReader &json);
    // The snapshot as a JSON object of the same sixteen members.
    void writeJson(DraftJsonWriter &json) const;
};
