#pragma once

#include "import/ProductRow.h"
#include "workbench/product/WorkbenchSnapshot.h"

#include <QStringView>

#include <type_traits>
#include <variant>

// The draft file's members, listed once: the draft's reader and writer
// (DraftStore, SnapshotJson) and the tests' full drafts are all made from
// these tables. A new member of a product's snapshot is a field of
// WorkbenchSnapshot and a line of `snapshot` below, made with `addedLater`:
// drafts written before it have no such member.
//
// The file is one object:
//   {"productList": [row, …], "currentOfferId": "…", "snapshots": {"<offer id>": snapshot, …}}
// ("__current__" in place of an offer id: the product open, when it has none)
// where a row holds the members of productRowFields (all strings) and a
// snapshot the members of `snapshot`. The file carries no version: the reader
// requires every member with its type, except that a member added later may be
// missing (a draft from before it) and then holds the value its line gives; it
// skips members it does not know. The writer writes every member, in the order
// of the tables (a row: in the order of its names).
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
// (The tables are made for any snapshot type so that a test can add a member to
// a snapshot of its own; the client has the one, WorkbenchSnapshot.)
template<typename Snapshot>
using FieldOf = std::variant<QString Snapshot::*, int Snapshot::*, double Snapshot::*, QList<ImageSource> Snapshot::*,
                             QMap<int, GenImage> Snapshot::*, QSet<int> Snapshot::*>;

// What a draft without a member added later holds in its field: a text, a
// number, or (for the arrays and objects) nothing, as `addedLater` sets it.
using AbsentValue = std::variant<std::monostate, QStringView, int, double>;

template<typename Snapshot>
struct MemberOf
{
    QStringView key;
    FieldOf<Snapshot> field;
    // Whether the member came after drafts without it were written, and the
    // value such a draft holds for it.
    bool later = false;
    AbsentValue absent = {};
};

// A member added after drafts had been written without it: a draft without it
// holds `absent` (the overloads keep the value of the field's own type). A
// member not made this way is required in every draft.
template<typename Snapshot>
constexpr MemberOf<Snapshot> addedLater(QStringView key, QString Snapshot::*field, QStringView absent)
{
    return {key, field, true, absent};
}

template<typename Snapshot>
constexpr MemberOf<Snapshot> addedLater(QStringView key, int Snapshot::*field, int absent)
{
    return {key, field, true, absent};
}

template<typename Snapshot>
constexpr MemberOf<Snapshot> addedLater(QStringView key, double Snapshot::*field, double absent)
{
    return {key, field, true, absent};
}

// An array or object added later: a draft without it holds none.
template<typename Snapshot, typename Container>
requires(!std::is_same_v<Container, QString> && !std::is_arithmetic_v<Container>) constexpr MemberOf<
    Snapshot> addedLater(QStringView key, Container Snapshot::*field)
{
    return {key, field, true, std::monostate()};
}

using SnapshotField = FieldOf<WorkbenchSnapshot>;
using SnapshotMember = MemberOf<WorkbenchSnapshot>;

// In the order the writer writes them. Every plain line here was in the first
// drafts; one added since is a line
//   addedLater(u"key", &WorkbenchSnapshot::field, value),
// (no value for an array or object), after those before it.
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
    // The shot set the main images were made for: a draft from before holds
    // the settings every launch started with, which its images were shown
    // under then.
    addedLater(u"platform", &WorkbenchSnapshot::platform, u"taobao"),
    addedLater(u"shopPreset", &WorkbenchSnapshot::shopPreset, u"lunebo"),
};

}
