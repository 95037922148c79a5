#pragma once

#include "workbench/draft/DraftJsonReader.h"
#include "workbench/draft/DraftMembers.h"
#include "workbench/product/WorkbenchSnapshot.h"

#include <bitset>
#include <optional>
#include <span>

class DraftJsonWriter;

// A product's snapshot as the draft file holds it: a JSON object of the
// members of DraftMembers::snapshot, each a field of the same name.
namespace SnapshotJson {

// Read from the draft text at the reader's position: every member with its
// JSON type (DraftMembers::SnapshotField), but one added later may be missing
// and then holds the value its line gives; integers must be finite and inside
// int (fractions are cut toward zero); "generated" member names must be
// decimal integers. Anything else gives nothing.
std::optional<WorkbenchSnapshot> read(DraftJsonReader &json);
// The snapshot as a JSON object of the same members, in the table's order.
void write(DraftJsonWriter &json, const WorkbenchSnapshot &snapshot);

// A value read by its type (DraftMembers::FieldOf); false fails the read.
bool readValue(DraftJsonReader &json, QString &out);
bool readValue(DraftJsonReader &json, int &out);
bool readValue(DraftJsonReader &json, double &out);
bool readValue(DraftJsonReader &json, QList<ImageSource> &out);
bool readValue(DraftJsonReader &json, QMap<int, GenImage> &out);
bool readValue(DraftJsonReader &json, QSet<int> &out);

// The value a draft without a member added later holds (DraftMembers::addedLater).
void setAbsent(QString &field, const DraftMembers::AbsentValue &absent);
void setAbsent(int &field, const DraftMembers::AbsentValue &absent);
void setAbsent(double &field, const DraftMembers::AbsentValue &absent);
template<typename Container>
void setAbsent(Container &field, const DraftMembers::AbsentValue &)
{
    field = Container();
}

// `read` by any table of members: the client reads by DraftMembers::snapshot,
// a test by a table of its own (a member added later).
template<typename Snapshot, std::size_t Count>
std::optional<Snapshot> readWith(DraftJsonReader &json,
                                 std::span<const DraftMembers::MemberOf<Snapshot>, Count> members)
{
    Snapshot snapshot;
    std::bitset<Count> seen;
    const bool ok = json.object([&](QStringView key) {
        for (std::size_t i = 0; i < Count; ++i) {
            if (key == members[i].key) {
                seen.set(i);
                return std::visit([&](auto field) { return readValue(json, snapshot.*field); }, members[i].field);
            }
        }
        return json.skip();
    });
    if (!ok)
        return std::nullopt;
    // A draft from before a member was added holds the member's stated value;
    // any other member missing fails the read, as the draft is not whole.
    for (std::size_t i = 0; i < Count; ++i) {
        if (seen.test(i))
            continue;
        if (!members[i].later)
            return std::nullopt;
        std::visit([&](auto field) { setAbsent(snapshot.*field, members[i].absent); }, members[i].field);
    }
    return snapshot;
}

}
