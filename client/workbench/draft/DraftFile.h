#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where the draft lives, and the drafts set aside because they could not be read.
namespace DraftFile {

// The draft file "workbench-draft.json" in the client's folder (the folder is
// made when missing); nothing when the client has no folder.
std::optional<QString> path();

// Moves the unreadable draft at `path` aside, under a name of its own
// ("workbench-draft.json.unreadable-<time>"), so that the next save cannot
// overwrite what the seller may still want back, and notes it to be told.
// Returns where it went; nothing when it could not be moved.
std::optional<QString> setAside(const QString &path);

// Drafts that existed but could not be read, set aside, whose seller has not
// been told yet: their paths, oldest first. Remembered in the settings from the
// moment a draft is set aside until setAsideTold, across launches; a file no
// longer there is dropped.
QStringList setAsideToTell();
void setAsideTold(const QStringList &paths);

}
