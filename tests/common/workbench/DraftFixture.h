// Drafts for the tests and the benchmarks, made from the draft's own table of
// members (DraftMembers): a member added there is in every draft they write,
// so none of them turns unreadable, and a field of its own is all a test sets.
// Needs only the client's draft headers and Qt's JSON (the benchmarks include
// it too), and the draft's path and what was saved there.
#pragma once

#include "workbench/draft/DraftFile.h"
#include "workbench/draft/DraftMembers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace DraftFixture {

// The value a change gives a member to leave it out.
inline const QJsonValue missing = QStringLiteral("<missing>");

// A field's value as the draft holds it (DraftMembers::SnapshotField).
inline QJsonValue jsonOf(const QString &text)
{
    return text;
}

inline QJsonValue jsonOf(int number)
{
    return number;
}

inline QJsonValue jsonOf(double number)
{
    return number;
}

inline QJsonValue jsonOf(const QList<ImageSource> &photos)
{
    QJsonArray array;
    for (const ImageSource &photo : photos)
        array.append(photo.toString());
    return array;
}

inline QJsonValue jsonOf(const QMap<int, GenImage> &images)
{
    QJsonObject object;
    for (auto it = images.cbegin(); it != images.cend(); ++it)
        object.insert(QString::number(it.key()),
                      QJsonObject{{DraftMembers::generatedSource.toString(), it->src.toString()}});
    return object;
}

inline QJsonValue jsonOf(const QSet<int> &shots)
{
    QList<int> sorted(shots.cbegin(), shots.cend());
    std::sort(sorted.begin(), sorted.end());
    QJsonArray array;
    for (int shot : sorted)
        array.append(shot);
    return array;
}

// `object` with each member of `changes` put in, or left out where it is `missing`.
inline QJsonObject changed(QJsonObject object, const QJsonObject &changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value() == missing)
            object.remove(it.key());
        else
            object.insert(it.key(), it.value());
    }
    return object;
}

// A product's snapshot object with every member of the table, each holding
// its field of `fields`, then `changes`.
inline QJsonObject snapshot(const WorkbenchSnapshot &fields = {}, const QJsonObject &changes = {})
{
    QJsonObject object;
    for (const DraftMembers::SnapshotMember &member : DraftMembers::snapshot)
        object.insert(member.key, std::visit([&](auto field) { return jsonOf(fields.*field); }, member.field));
    return changed(object, changes);
}

// A product row object with every member of the table.
inline QJsonObject row(const ProductRow &fields)
{
    QJsonObject object;
    for (const ProductRowField &field : productRowFields)
        object.insert(field.key, fields.*field.member);
    return object;
}

// A whole draft.
inline QJsonObject draft(const QJsonArray &rows, const QString &currentOfferId, const QJsonObject &snapshots)
{
    return QJsonObject{{DraftMembers::productList.toString(), rows},
                       {DraftMembers::currentOfferId.toString(), currentOfferId},
                       {DraftMembers::snapshots.toString(), snapshots}};
}

// The draft file's path (its folder made); the empty text when the client has no folder.
inline QString draftPath()
{
    return DraftFile::path().value_or(QString());
}

// Puts `bytes` in the draft file's place; false when it could not be written.
[[nodiscard]] inline bool writeDraft(const QByteArray &bytes)
{
    QFile file(draftPath());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

[[nodiscard]] inline bool writeDraft(const QJsonObject &draft)
{
    return writeDraft(QJsonDocument(draft).toJson(QJsonDocument::Compact));
}

// The draft file's bytes; empty when there is none.
inline QByteArray draftBytes()
{
    QFile file(draftPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The draft saved, as an object; empty when there is none.
inline QJsonObject savedDraft()
{
    return QJsonDocument::fromJson(draftBytes()).object();
}

// The names of the drafts set aside beside it ("workbench-draft.json.unreadable-<time>").
inline QStringList setAsideDrafts()
{
    const QFileInfo draft(draftPath());
    return draft.dir().entryList({draft.fileName() + QStringLiteral(".unreadable-*")}, QDir::Files);
}

}
