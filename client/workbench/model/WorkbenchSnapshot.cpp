/*
 * Turns one product's saved JSON object into a WorkbenchSnapshot, all or nothing. The members are
 * checked in turn, and the first that is missing or malformed ends the reading with nothing, so
 * the caller gets no half-filled snapshot. Members with other names are ignored.
 */
#include "workbench/model/WorkbenchSnapshot.h"

#include "workbench/model/WorkbenchText.h"

#include <QJsonArray>

namespace {

// Keeps a missing or non-string member (nothing) apart from an empty string, which is a valid
// value; toString() alone would give an empty string for both.
std::optional<QString> stringMember(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

}

std::optional<WorkbenchSnapshot> WorkbenchSnapshot::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    WorkbenchSnapshot snapshot;

    struct TextField
    {
        const char *key;
        QString WorkbenchSnapshot::*member;
    };
    // One row per plain text field, so a single loop applies the same check to them all; a new
    // text field needs its row here.
    static constexpr TextField texts[] = {
        {"productName", &WorkbenchSnapshot::productName}, {"title", &WorkbenchSnapshot::title},
        {"subtitle", &WorkbenchSnapshot::subtitle},       {"pointsText", &WorkbenchSnapshot::pointsText},
        {"proof", &WorkbenchSnapshot::proof},             {"category", &WorkbenchSnapshot::category},
        {"linkGroup", &WorkbenchSnapshot::linkGroup},     {"compareMode", &WorkbenchSnapshot::compareMode},
        {"canvasMode", &WorkbenchSnapshot::canvasMode},   {"productVideoUrl", &WorkbenchSnapshot::productVideoUrl},
    };
    for (const TextField &field : texts) {
        std::optional<QString> text = stringMember(object, field.key);
        if (!text)
            return std::nullopt;
        // The dot binds tighter than .*, so this reads as snapshot.*(field.member).
        snapshot.*field.member = std::move(*text);
    }

    const QJsonValue uploaded = object.value(QLatin1String("uploaded"));
    if (!uploaded.isArray())
        return std::nullopt;
    const QJsonArray photos = uploaded.toArray();
    snapshot.uploaded.reserve(photos.size());
    for (const QJsonValue &photo : photos) {
        // One entry that is not a string rejects the whole snapshot, while an empty array passes.
        if (!photo.isString())
            return std::nullopt;
        snapshot.uploaded.append(photo.toString());
    }

    const std::optional<int> refIndex = WorkbenchText::intFromJson(object.value(QLatin1String("refIndex")));
    const std::optional<int> activeShot = WorkbenchText::intFromJson(object.value(QLatin1String("activeShot")));
    const std::optional<double> sliderPct = WorkbenchText::finiteFromJson(object.value(QLatin1String("sliderPct")));
    // Tests presence, not value: a stored 0 passes.
    if (!refIndex || !activeShot || !sliderPct)
        return std::nullopt;
    snapshot.refIndex = *refIndex;
    snapshot.activeShot = *activeShot;
    snapshot.sliderPct = *sliderPct;

    const QJsonValue generated = object.value(QLatin1String("generated"));
    if (!generated.isObject())
        return std::nullopt;
    const QJsonObject images = generated.toObject();
    for (auto it = images.constBegin(); it != images.constEnd(); ++it) {
        // JSON member names are strings, so the map's number is parsed back from the name: "3"
        // becomes key 3.
        const std::optional<int> shot = WorkbenchText::intFromDecimal(it.key());
        std::optional<GenImage> image = GenImage::fromJson(it.value());
        if (!shot || !image)
            return std::nullopt;
        snapshot.generated.insert(*shot, std::move(*image));
    }

    const QJsonValue newShots = object.value(QLatin1String("newShots"));
    if (!newShots.isArray())
        return std::nullopt;
    for (const QJsonValue &entry : newShots.toArray()) {
        const std::optional<int> shot = WorkbenchText::intFromJson(entry);
        if (!shot)
            return std::nullopt;
        // A set drops repeats and order: [5, 2, 2] leaves 2 and 5.
        snapshot.newShots.insert(*shot);
    }
    return snapshot;
}
