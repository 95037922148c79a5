#pragma once

#include "import/ProductRow.h"
#include "workbench/product/WorkbenchSnapshot.h"

#include <QFuture>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QThreadPool>
#include <QWaitCondition>

#include <functional>
#include <optional>

// The draft file's reads and writes, done on a thread of the store's own so
// the main thread never waits for the disk.
//
// The main thread hands over a whole draft to write: its values are
// implicitly shared, so handing over copies no image text, and the main
// thread may go on changing its own (a change detaches its copy). A draft
// handed over while another is being written waits for its turn; a newer one
// replaces it, so saves that pile up during a write end in one write of the
// newest state. Every write replaces the file atomically: a process killed at
// any moment leaves the old draft or the new one, whole.
class DraftStore
{
public:
    // The draft file's content.
    struct Draft
    {
        QList<ProductRow> productList;
        QString currentOfferId;
        QMap<QString, WorkbenchSnapshot> snapshots;
    };
    // What reading found: no file, a file that could not be read, or a draft.
    struct ReadResult
    {
        bool exists = false;
        std::optional<Draft> draft;
    };

    DraftStore();
    // Waits for the read and the writes handed over.
    ~DraftStore();
    DraftStore(const DraftStore &) = delete;
    DraftStore &operator=(const DraftStore &) = delete;

    // Reads the file at `path` on the store's thread, after removing what
    // saves killed midway left beside it. Every member is required with its
    // JSON type, but for a snapshot member added later, which a draft written
    // before it lacks (DraftMembers::addedLater); anything else makes the file
    // unreadable.
    QFuture<ReadResult> read(const QString &path);
    // Writes `draft` to `path` on the store's thread; a draft still waiting
    // for its turn is dropped for this newer one.
    void write(const QString &path, Draft draft);
    // Blocks until every draft handed over is written (or has failed).
    void waitForWrites();
    // Whether a write is going on or waiting.
    bool writing() const;
    // Whether a draft waits for the write going on to end.
    bool hasWaitingDraft() const;
    // The number of writes made so far (failed ones included).
    quint64 writesMade() const;

    // The same on the calling thread, for anyone who must have it now.
    static ReadResult readNow(const QString &path);
    static bool writeNow(const QString &path, const Draft &draft);

    // Tests: called on the store's thread before each read and each write,
    // with `writing` telling which.
    static void setBeforeWorkForTests(std::function<void(bool writing)> hook);

private:
    struct Job
    {
        QString path;
        Draft draft;
    };
    void drain();

    QThreadPool m_pool;
    mutable QMutex m_mutex;
    QWaitCondition m_idle;
    std::optional<Job> m_pending;
    bool m_draining = false;
    quint64 m_writes = 0;
};
