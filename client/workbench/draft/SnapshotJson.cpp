/*
 * Reads a product snapshot from draft JSON and writes it back, both directions driven by the table
 * DraftMembers::snapshot. Reading passes that table to readWith, which picks a readValue overload
 * by each field's type and calls setAbsent for members the text lacks. Writing walks the same
 * table and picks a writeValue overload the same way. A field type new to the table therefore
 * needs a reader and a writer here, and the two must agree on the JSON shape.
 */
#include "workbench/draft/SnapshotJson.h"

#include "workbench/draft/DraftJsonWriter.h"
#include "workbench/text/WorkbenchText.h"

// A member's value read by its type (DraftMembers::FieldOf); false fails the read.

bool SnapshotJson::readValue(DraftJsonReader &json, QString &out)
{
    return json.string(out);
}

bool SnapshotJson::readValue(DraftJsonReader &json, int &out)
{
    // JSON has one number type, so the value is read as a double and then narrowed: 3.7 gives 3,
    // while 1e10 fails the read and leaves `out` as it was.
    double number = 0;
    if (!json.number(number))
        return false;
    const std::optional<int> value = WorkbenchText::intFromJson(QJsonValue(number));
    if (value)
        out = *value;
    return value.has_value();
}

bool SnapshotJson::readValue(DraftJsonReader &json, double &out)
{
    return json.number(out);
}

bool SnapshotJson::readValue(DraftJsonReader &json, QList<ImageSource> &out)
{
    out.clear();
    return json.array([&] {
        ImageSource photo;
        if (!json.string(photo))
            return false;
        out.append(std::move(photo));
        return true;
    });
}

bool SnapshotJson::readValue(DraftJsonReader &json, QMap<int, GenImage> &out)
{
    out.clear();
    return json.object([&](QStringView shotKey) {
        const std::optional<int> shot = WorkbenchText::intFromDecimal(shotKey);
        if (!shot)
            return false;
        GenImage image;
        bool hasSrc = false;
        const bool read = json.object([&](QStringView member) {
            if (member != DraftMembers::generatedSource)
                return json.skip();
            // An entry without its source fails the whole read, so `{}` under a shot is refused,
            // while unknown members beside the source are skipped.
            hasSrc = true;
            return json.string(image.src);
        });
        if (!read || !hasSrc)
            return false;
        // If a shot number occurs twice, the later entry replaces the earlier.
        out.insert(*shot, std::move(image));
        return true;
    });
}

bool SnapshotJson::readValue(DraftJsonReader &json, QSet<int> &out)
{
    out.clear();
    return json.array([&] {
        int shot = 0;
        if (!readValue(json, shot))
            return false;
        // Repeats collapse in the set: [2, 2, 5] reads as shots 2 and 5.
        out.insert(shot);
        return true;
    });
}

void SnapshotJson::setAbsent(QString &field, const DraftMembers::AbsentValue &absent)
{
    // get_if gives null when the table's value has another type, so the field falls back to an
    // empty text instead of throwing.
    const QStringView *text = std::get_if<QStringView>(&absent);
    field = text ? text->toString() : QString();
}

void SnapshotJson::setAbsent(int &field, const DraftMembers::AbsentValue &absent)
{
    const int *number = std::get_if<int>(&absent);
    field = number ? *number : 0;
}

void SnapshotJson::setAbsent(double &field, const DraftMembers::AbsentValue &absent)
{
    const double *number = std::get_if<double>(&absent);
    field = number ? *number : 0.0;
}

namespace {

// A member's value written by its type.

void writeValue(DraftJsonWriter &json, const QString &value)
{
    json.string(value);
}

void writeValue(DraftJsonWriter &json, int value)
{
    json.number(value);
}

void writeValue(DraftJsonWriter &json, double value)
{
    json.number(value);
}

void writeValue(DraftJsonWriter &json, const QList<ImageSource> &photos)
{
    json.beginArray();
    for (const ImageSource &photo : photos)
        json.source(photo);
    json.endArray();
}

void writeValue(DraftJsonWriter &json, const QMap<int, GenImage> &images)
{
    json.beginObject();
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        // JSON names are text, so the shot number goes out in decimal, the form the reader parses
        // back. QMap iterates by number, so shot 2 comes before shot 10.
        json.key(QString::number(it.key()));
        json.beginObject();
        json.key(DraftMembers::generatedSource);
        json.source(it.value().src);
        json.endObject();
    }
    json.endObject();
}

void writeValue(DraftJsonWriter &json, const QSet<int> &shots)
{
    json.beginArray();
    // QSet keeps no order, so equal sets may be written in different orders; the reader does not
    // depend on it.
    for (int shot : shots)
        json.number(shot);
    json.endArray();
}

}

std::optional<WorkbenchSnapshot> SnapshotJson::read(DraftJsonReader &json)
{
    return readWith(json, std::span(DraftMembers::snapshot));
}

void SnapshotJson::write(DraftJsonWriter &json, const WorkbenchSnapshot &snapshot)
{
    json.beginObject();
    for (const DraftMembers::SnapshotMember &member : DraftMembers::snapshot) {
        json.key(member.key);
        // Each table entry holds a pointer to a member; visiting it restores the field's type,
        // which selects the writeValue overload at compile time.
        std::visit([&](auto field) { writeValue(json, snapshot.*field); }, member.field);
    }
    json.endObject();
}
