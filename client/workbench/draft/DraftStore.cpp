#include "workbench/draft/DraftStore.h"

#include "core/AtomicFile.h"
#include "workbench/draft/DraftJsonReader.h"
#include "workbench/draft/DraftMembers.h"
#include "workbench/draft/DraftJsonWriter.h"
#include "workbench/draft/SnapshotJson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

namespace {

Q_CONSTINIT QBasicMutex hookMutex;
std::function<void(bool)> beforeWork;

void runHook(bool writing)
{
    std::function<void(bool)> hook;
    {
        const QMutexLocker locker(&hookMutex);
        hook = beforeWork;
    }
    if (hook)
        hook(writing);
}

std::optional<ProductRow> readRow(DraftJsonReader &json)
{
    ProductRow row;
    quint32 seen = 0;
    const bool ok = json.object([&](QStringView key) {
        for (int i = 0; i < int(std::size(productRowFields)); ++i) {
            if (key == productRowFields[i].key) {
                seen |= 1u << i;
                return json.string(row.*productRowFields[i].member);
            }
        }
        return json.skip();
    });
    if (!ok || seen != (1u << std::size(productRowFields)) - 1)
        return std::nullopt;
    return row;
}

// Read straight from the text, member by member. Every member is required with
// its JSON type (a snapshot's: as DraftMembers says); anything else fails the
// whole draft.
std::optional<DraftStore::Draft> decodeDraft(DraftJsonReader &json)
{
    DraftStore::Draft draft;
    bool hasProducts = false;
    bool hasCurrent = false;
    bool hasSnapshots = false;
    const bool ok = json.object([&](QStringView key) {
        if (key == DraftMembers::productList) {
            hasProducts = true;
            draft.productList.clear();
            return json.array([&] {
                std::optional<ProductRow> row = readRow(json);
                if (row)
                    draft.productList << std::move(*row);
                return row.has_value();
            });
        }
        if (key == DraftMembers::currentOfferId) {
            hasCurrent = true;
            return json.string(draft.currentOfferId);
        }
        if (key == DraftMembers::snapshots) {
            hasSnapshots = true;
            draft.snapshots.clear();
            return json.object([&](QStringView name) {
                const QString offerId = name.toString();
                std::optional<WorkbenchSnapshot> snapshot = SnapshotJson::read(json);
                if (snapshot)
                    draft.snapshots.insert(offerId, std::move(*snapshot));
                return snapshot.has_value();
            });
        }
        return json.skip();
    });
    if (!ok || !json.atEnd() || !hasProducts || !hasCurrent || !hasSnapshots)
        return std::nullopt;
    return draft;
}

// The whole draft as compact JSON, written as it is made.
bool encodeDraft(QIODevice &device, const DraftStore::Draft &draft)
{
    DraftJsonWriter json(device);
    json.beginObject();
    json.key(DraftMembers::productList);
    json.beginArray();
    for (const ProductRow &row : draft.productList)
        json.value(row.toJson());
    json.endArray();
    json.key(DraftMembers::currentOfferId);
    json.string(draft.currentOfferId);
    json.key(DraftMembers::snapshots);
    json.beginObject();
    for (auto it = draft.snapshots.cbegin(); it != draft.snapshots.cend(); ++it) {
        json.key(it.key());
        SnapshotJson::write(json, it.value());
    }
    json.endObject();
    json.endObject();
    return json.finish();
}

// Removes what saves killed midway left beside the draft: the atomic write's
// temporary files ("workbench-draft.json." and six letters or digits). A save
// another client makes at this very moment loses its file and is made whole
// again by that client's next save.
void removeKilledSaves(const QString &path)
{
    const QFileInfo draft(path);
    const QDir folder = draft.dir();
    static const QRegularExpression temporary(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(draft.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    const QStringList names = folder.entryList({draft.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        if (temporary.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
    }
}

} // namespace

DraftStore::DraftStore()
{
    // One thread: reads and writes of the file never overlap. It is made
    // here and kept, never let go when idle: a save hands its draft to a
    // thread that is there, and the main thread never waits for one to start.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
    m_pool.start([] {});
}

DraftStore::~DraftStore()
{
    waitForWrites();
    m_pool.waitForDone();
}

DraftStore::ReadResult DraftStore::readNow(const QString &path)
{
    removeKilledSaves(path);
    QFile file(path);
    if (!file.exists())
        return {};
    ReadResult result;
    result.exists = true;
    // Unbuffered: the reader's window is the only copy of the text. A long
    // text is read twice (measured, then decoded); saves replace the file by
    // renaming, so the open file does not change between the two.
    if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        DraftJsonReader json(file);
        result.draft = decodeDraft(json);
    }
    return result;
}

bool DraftStore::writeNow(const QString &path, const Draft &draft)
{
    return !AtomicFile::writeWith(path, [&](QIODevice &file) { return encodeDraft(file, draft); });
}

QFuture<DraftStore::ReadResult> DraftStore::read(const QString &path)
{
    return QtConcurrent::run(&m_pool, [path] {
        runHook(false);
        return readNow(path);
    });
}

void DraftStore::write(const QString &path, Draft draft)
{
    const QMutexLocker locker(&m_mutex);
    m_pending = Job{path, std::move(draft)};
    if (m_draining)
        return;
    m_draining = true;
    m_pool.start([this] { drain(); });
}

void DraftStore::drain()
{
    for (;;) {
        std::optional<Job> job;
        {
            const QMutexLocker locker(&m_mutex);
            if (!m_pending) {
                m_draining = false;
                m_idle.wakeAll();
                return;
            }
            job.swap(m_pending);
        }
        runHook(true);
        writeNow(job->path, job->draft);
        // The state written is let go here, on this thread.
        job.reset();
        const QMutexLocker locker(&m_mutex);
        ++m_writes;
    }
}

void DraftStore::waitForWrites()
{
    QMutexLocker locker(&m_mutex);
    while (m_draining)
        m_idle.wait(&m_mutex);
}

bool DraftStore::writing() const
{
    const QMutexLocker locker(&m_mutex);
    return m_draining;
}

bool DraftStore::hasWaitingDraft() const
{
    const QMutexLocker locker(&m_mutex);
    return m_pending.has_value();
}

quint64 DraftStore::writesMade() const
{
    const QMutexLocker locker(&m_mutex);
    return m_writes;
}

void DraftStore::setBeforeWorkForTests(std::function<void(bool writing)> hook)
{
    const QMutexLocker locker(&hookMutex);
    beforeWork = std::move(hook);
}
