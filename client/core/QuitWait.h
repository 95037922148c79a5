// What the seller asked for that quitting finishes first: exports being
// written, photos being read for an upload. Each piece of such work holds a
// QuitWait::Hold from the moment it is asked for until its result has landed
// (files written, photos in the product); quitting runs what those pieces
// need from the main thread (the steps between their workers' parts) until
// none is held or a bound has passed, and only then makes its last save of
// the draft. Main thread only.
#pragma once

#include <QString>

#include <chrono>

namespace QuitWait {

// One piece of work quitting waits for, while this lives. `kind` names it in
// the log's "<kind>_unfinished count=<n>" should quitting give up on it
// ("exports", "photos").
class Hold
{
public:
    explicit Hold(QString kind);
    ~Hold();
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

private:
    const QString m_kind;
};

// How many holds of `kind` are alive; every kind's with an empty one.
int held(const QString &kind = QString());

// Whether quitting is waiting now: no one is there to answer a question, and
// nothing is shown (no folder, no file manager).
bool quitting();

// How long quitting waits at most: each piece of work has bounds of its own
// (a fetched picture's deadline, the decoding bounds); this one holds should
// one of them not.
constexpr std::chrono::seconds bound{30};

// For quitting: runs events (no input of the seller's) until no hold is left
// or `longest` has passed, and tells whether none is left. When anything is
// held it logs "quit_waits <kind>=<n> …" first; at the bound it logs
// "<kind>_unfinished count=<n>" for each kind still held. A second request to
// quit does not end the wait: it runs no nested event loop.
bool finish(std::chrono::milliseconds longest);

}
