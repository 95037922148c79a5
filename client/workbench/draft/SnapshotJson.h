#pragma once

#include "workbench/model/WorkbenchSnapshot.h"

#include <optional>

class DraftJsonReader;
class DraftJsonWriter;

// A product's snapshot as the draft file holds it: a JSON object of the
// members of DraftMembers::snapshot, each a field of the same name.
namespace SnapshotJson {

// Read from the draft text at the reader's position: every member with its
// JSON type (DraftMembers::SnapshotField); integers must be finite and inside
// int (fractions are cut toward zero); "generated" member names must be
// decimal integers. Anything else gives nothing.
std::optional<WorkbenchSnapshot> read(DraftJsonReader &json);
// The snapshot as a JSON object of the same members, in the table's order.
void write(DraftJsonWriter &json, const WorkbenchSnapshot &snapshot);

}
