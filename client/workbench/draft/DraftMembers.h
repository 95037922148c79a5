#pragma once

#include "import/ProductRow.h"
#include "workbench/model/WorkbenchSnapshot.h"

#include <QStringView>

#include <iterator>
#include <variant>

// The draft file's members, listed once: the draft's reader and writer
// (DraftStore, SnapshotJson) and the tests' full drafts are all made from
// these tables. A new member of a product's snapshot is a field of
// WorkbenchSnapshot and a line of `snapshot` below.
//
// The file is one object:
//   {"productList": [row, …], "currentOfferId": "…", "snapshots": {"<offer id>": snapshot, …}}
// ("__current__" in place of an offer id: the product open, when it has none)
// where a row holds the members of productRowFields (all strings) and a
// snapshot the members of `snapshot`. The reader requires every member with
// its type and skips members it does not know; the writer writes them in the
// order of the tables (a row: in the order of its names).
namespace DraftMembers {

inline constexpr QStringView productList = u"productList";
inline constexpr QStringView currentOfferId = u"currentOfferId";
inline constexpr QStringView snapshots = u"snapshots";
// The snapshot of the product open when it is not in the list (no offer id).
inline constexpr QStringView unlistedProduct = u"__current__";
// The member of a main image that holds its source.
inline constexpr QStringView generatedSource = u"src";

// A snapshot member: the field of the same name, kept in the file by its type:
//   QString              a string
//   int                  a number; read cut toward zero, inside the range of int
//   double               a finite number
//   QList<ImageSource>   an array of strings
//   QMap<int, GenImage>  an object whose member names are decimal integers,
//                        each an object with the string "src" (other members
//                        are skipped)
//   QSet<int>            an array of numbers, each read as an int is
using SnapshotField = std::variant<QString WorkbenchSnapshot::*, int WorkbenchSnapshot::*, double WorkbenchSnapshot::*,
                                   QList<ImageSource> WorkbenchSnapshot::*, QMap<int, GenImage> WorkbenchSnapshot::*,
                                   QSet<int> WorkbenchSnapshot::*>;

struct SnapshotMember
{
    QStringView key;
    SnapshotField field;
};

// In the order the writer writes them.
inline constexpr SnapshotMember snapshot[] = {
    {u"productName", &WorkbenchSnapshot::productName},
    {u"title", &WorkbenchSnapshot::title},
    {u"subtitle", &WorkbenchSnapshot::subtitle},
    {u"pointsText", &WorkbenchSnapshot::pointsText},
    {u"proof", &WorkbenchSnapshot::proof},
    {u"category", &WorkbenchSnapshot::category},
    {u"linkGroup", &WorkbenchSnapshot::linkGroup},
    {u"compareMode", &WorkbenchSnapshot::compareMode},
    {u"canvasMode", &WorkbenchSnapshot::canvasMode},
    {u"productVideoUrl", &WorkbenchSnapshot::productVideoUrl},
    {u"uploaded", &WorkbenchSnapshot::uploaded},
    {u"refIndex", &WorkbenchSnapshot::refIndex},
    {u"generated", &WorkbenchSnapshot::generated},
    {u"newShots", &WorkbenchSnapshot::newShots},
    {u"activeShot", &WorkbenchSnapshot::activeShot},
    {u"sliderPct", &WorkbenchSnapshot::sliderPct},
};
// The reader notes the members it has seen in 32 bits.
static_assert(std::size(snapshot) <= 32);

}
