#include "workbench/draft/SnapshotJson.h"

#include "workbench/draft/DraftJsonReader.h"
#include "workbench/draft/DraftJsonWriter.h"
#include "workbench/text/WorkbenchText.h"

namespace {

// The draft's member names of the sixteen fields, for the reader and the
// writer alike.
namespace Key {
constexpr QStringView productName = u"productName";
constexpr QStringView title = u"title";
constexpr QStringView subtitle = u"subtitle";
constexpr QStringView pointsText = u"pointsText";
constexpr QStringView proof = u"proof";
constexpr QStringView category = u"category";
constexpr QStringView linkGroup = u"linkGroup";
constexpr QStringView uploaded = u"uploaded";
constexpr QStringView refIndex = u"refIndex";
constexpr QStringView generated = u"generated";
constexpr QStringView newShots = u"newShots";
constexpr QStringView activeShot = u"activeShot";
constexpr QStringView compareMode = u"compareMode";
constexpr QStringView canvasMode = u"canvasMode";
constexpr QStringView sliderPct = u"sliderPct";
constexpr QStringView productVideoUrl = u"productVideoUrl";
}

// The ten text fields.
struct TextField
{
    QStringView key;
    QString WorkbenchSnapshot::*member;
};
constexpr TextField textFields[] = {
    {Key::productName, &WorkbenchSnapshot::productName}, {Key::title, &WorkbenchSnapshot::title},
    {Key::subtitle, &WorkbenchSnapshot::subtitle},       {Key::pointsText, &WorkbenchSnapshot::pointsText},
    {Key::proof, &WorkbenchSnapshot::proof},             {Key::category, &WorkbenchSnapshot::category},
    {Key::linkGroup, &WorkbenchSnapshot::linkGroup},     {Key::compareMode, &WorkbenchSnapshot::compareMode},
    {Key::canvasMode, &WorkbenchSnapshot::canvasMode},   {Key::productVideoUrl, &WorkbenchSnapshot::productVideoUrl},
};

}

std::optional<WorkbenchSnapshot> SnapshotJson::read(DraftJsonReader &json)
{
    WorkbenchSnapshot snapshot;
    constexpr int textCount = int(std::size(textFields));
    enum : quint32 {
        uploadedSeen = 1u << textCount,
        refIndexSeen = uploadedSeen << 1,
        activeShotSeen = uploadedSeen << 2,
        sliderPctSeen = uploadedSeen << 3,
        generatedSeen = uploadedSeen << 4,
        newShotsSeen = uploadedSeen << 5,
        allSeen = (newShotsSeen << 1) - 1,
    };
    quint32 seen = 0;
    const auto readInt = [&json](int &out) {
        double number = 0;
        if (!json.number(number))
            return false;
        const std::optional<int> value = WorkbenchText::intFromJson(QJsonValue(number));
        if (value)
            out = *value;
        return value.has_value();
    };
    const bool ok = json.object([&](QStringView key) {
        for (int i = 0; i < textCount; ++i) {
            if (key == textFields[i].key) {
                seen |= 1u << i;
                return json.string(snapshot.*textFields[i].member);
            }
        }
        if (key == Key::uploaded) {
            seen |= uploadedSeen;
            snapshot.uploaded.clear();
            return json.array([&] {
                ImageSource photo;
                if (!json.string(photo))
                    return false;
                snapshot.uploaded.append(std::move(photo));
                return true;
            });
        }
        if (key == Key::refIndex) {
            seen |= refIndexSeen;
            return readInt(snapshot.refIndex);
        }
        if (key == Key::activeShot) {
            seen |= activeShotSeen;
            return readInt(snapshot.activeShot);
        }
        if (key == Key::sliderPct) {
            seen |= sliderPctSeen;
            return json.number(snapshot.sliderPct);
        }
        if (key == Key::generated) {
            seen |= generatedSeen;
            snapshot.generated.clear();
            return json.object([&](QStringView shotKey) {
                const std::optional<int> shot = WorkbenchText::intFromDecimal(shotKey);
                if (!shot)
                    return false;
                GenImage image;
                bool hasSrc = false;
                const bool read = json.object([&](QStringView member) {
                    if (member != u"src")
                        return json.skip();
                    hasSrc = true;
                    return json.string(image.src);
                });
                if (!read || !hasSrc)
                    return false;
                snapshot.generated.insert(*shot, std::move(image));
                return true;
            });
        }
        if (key == Key::newShots) {
            seen |= newShotsSeen;
            snapshot.newShots.clear();
            return json.array([&] {
                int shot = 0;
                if (!readInt(shot))
                    return false;
                snapshot.newShots.insert(shot);
                return true;
            });
        }
        return json.skip();
    });
    if (!ok || seen != allSeen)
        return std::nullopt;
    return snapshot;
}

void SnapshotJson::write(DraftJsonWriter &json, const WorkbenchSnapshot &snapshot)
{
    json.beginObject();
    for (const TextField &field : textFields) {
        json.key(field.key);
        json.string(snapshot.*field.member);
    }
    json.key(Key::uploaded);
    json.beginArray();
    for (const ImageSource &photo : snapshot.uploaded)
        json.source(photo);
    json.endArray();
    json.key(Key::refIndex);
    json.number(snapshot.refIndex);
    json.key(Key::generated);
    json.beginObject();
    for (auto it = snapshot.generated.cbegin(); it != snapshot.generated.cend(); ++it) {
        json.key(QString::number(it.key()));
        json.beginObject();
        json.key(u"src");
        json.source(it.value().src);
        json.endObject();
    }
    json.endObject();
    json.key(Key::newShots);
    json.beginArray();
    for (int shot : snapshot.newShots)
        json.number(shot);
    json.endArray();
    json.key(Key::activeShot);
    json.number(snapshot.activeShot);
    json.key(Key::sliderPct);
    json.number(snapshot.sliderPct);
    json.endObject();
}
