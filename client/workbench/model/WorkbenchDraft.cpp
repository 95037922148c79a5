// The draft file and the per-product snapshots.

#include "workbench/model/WorkbenchModel.h"

#include "core/ClientLog.h"
#include "workbench/draft/DraftFile.h"
#include "workbench/draft/DraftMembers.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

const QString currentKey = DraftMembers::unlistedProduct.toString();

}

bool WorkbenchModel::setAsideUnreadableDraft(const QString &path)
{
    if (!QFile::exists(path))
        return true;
    const std::optional<QString> target = DraftFile::setAside(path);
    if (!target)
        return false;
    maveloAppendLog(QStringLiteral("draft_set_aside ") + QFileInfo(*target).fileName());
    emit draftSetAside(*target);
    return true;
}

void WorkbenchModel::saveDraftToDisk()
{
    // The state read from the file is not in yet: this save follows once it
    // is, so the file is never replaced by the state from before it.
    if (m_draftLoading) {
        m_saveAfterDraftLoad = true;
        return;
    }
    const std::optional<QString> path = DraftFile::path();
    if (!path)
        return;
    if (m_setAsideUnreadableDraft) {
        if (!setAsideUnreadableDraft(*path))
            return;
        m_setAsideUnreadableDraft = false;
    }
    DraftStore::Draft draft{m_tools->productList()->rows(), currentOfferId(), m_tools->landing().snapshots()};
    draft.snapshots.insert(currentOfferId().isEmpty() ? currentKey : currentOfferId(), m_tools->product()->capture());
    m_draftStore->write(*path, std::move(draft));
    keepSnapshotsAsBytes();
}

void WorkbenchModel::keepSnapshotsAsBytes()
{
    // The open product's own entry waits to be replaced when it is left; its
    // pictures are the live product's meanwhile.
    const QString open = currentOfferId().isEmpty() ? currentKey : currentOfferId();
    QList<QString> texts;
    const auto wanted = [&](const ImageSource &source) {
        if (source.isAscii() || source.isEmpty())
            return;
        const QChar *data = source.text().constData();
        const auto same = [data](const QString &text) { return text.constData() == data; };
        if (std::none_of(m_textsToBytes.cbegin(), m_textsToBytes.cend(), same)
            && std::none_of(texts.cbegin(), texts.cend(), same))
            texts.append(source.text());
    };
    for (auto it = m_tools->landing().snapshots().cbegin(); it != m_tools->landing().snapshots().cend(); ++it) {
        if (it.key() == open)
            continue;
        for (const ImageSource &photo : it->uploaded)
            wanted(photo);
        for (const GenImage &image : it->generated)
            wanted(image.src);
    }
    if (texts.isEmpty())
        return;
    m_textsToBytes.append(texts);
    auto *made = new QFutureWatcher<QList<QByteArray>>(this);
    connect(made, &QFutureWatcherBase::finished, this, [this, made, texts] {
        made->deleteLater();
        takeSnapshotBytes(texts, made->result());
    });
    // One worker of the application's pool, one text after another: nothing waits for them.
    made->setFuture(QtConcurrent::run([texts] {
        QList<QByteArray> bytes;
        bytes.reserve(texts.size());
        for (const QString &text : texts)
            bytes.append(QtPrivate::isAscii(text) ? text.toLatin1() : QByteArray());
        return bytes;
    }));
}

void WorkbenchModel::takeSnapshotBytes(const QList<QString> &texts, const QList<QByteArray> &bytes)
{
    const auto made = [&](const QString &text) { return text.constData(); };
    m_textsToBytes.removeIf([&](const QString &held) {
        return std::any_of(texts.cbegin(), texts.cend(), [&](const QString &text) { return made(text) == made(held); });
    });
    // A source is known by the very characters it holds (`texts` holds them
    // still, so no other source can): one replaced meanwhile takes nothing.
    const auto bytesFor = [&](const ImageSource &source) -> const QByteArray * {
        if (source.isAscii())
            return nullptr;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (source.text().constData() == texts.at(i).constData() && source.size() == texts.at(i).size())
                return bytes.at(i).isNull() ? nullptr : &bytes.at(i);
        }
        return nullptr;
    };
    const QString open = currentOfferId().isEmpty() ? currentKey : currentOfferId();
    for (auto it = m_tools->landing().snapshots().begin(); it != m_tools->landing().snapshots().end(); ++it) {
        if (it.key() == open)
            continue;
        for (ImageSource &photo : it->uploaded) {
            if (const QByteArray *ascii = bytesFor(photo))
                photo = ImageSource::fromAscii(*ascii);
        }
        for (GenImage &image : it->generated) {
            if (const QByteArray *ascii = bytesFor(image.src))
                image.src = ImageSource::fromAscii(*ascii);
        }
    }
}

void WorkbenchModel::waitForDraftSaves()
{
    // A save asked for during the read is made once the draft is restored.
    if (m_saveAfterDraftLoad)
        finishDraftLoad();
    m_draftStore->waitForWrites();
}

void WorkbenchModel::promiseDraftLoad()
{
    if (m_draftLoading || m_draftLoad || !DraftFile::path())
        return;
    m_draftLoadPromised = true;
    setDraftLoading(true);
}

void WorkbenchModel::beginDraftLoad()
{
    if (m_draftLoad || (m_draftLoading && !m_draftLoadPromised))
        return;
    m_draftLoadPromised = false;
    const std::optional<QString> path = DraftFile::path();
    if (!path) {
        if (m_draftLoading)
            applyDraftLoad();
        return;
    }
    m_draftLoad = m_draftStore->read(*path);
    auto *watcher = new QFutureWatcher<DraftStore::ReadResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        applyDraftLoad();
    });
    watcher->setFuture(*m_draftLoad);
    setDraftLoading(true);
}

void WorkbenchModel::beginPromisedDraftLoad()
{
    if (m_draftLoadPromised)
        beginDraftLoad();
}

void WorkbenchModel::finishDraftLoad()
{
    if (m_draftLoadPromised)
        beginDraftLoad();
    if (!m_draftLoad)
        return;
    m_draftLoad->waitForFinished();
    applyDraftLoad();
}

void WorkbenchModel::loadDraftFromDisk()
{
    beginDraftLoad();
    finishDraftLoad();
}

void WorkbenchModel::applyDraftLoad()
{
    // A promised read whose file has no place any more restores nothing.
    DraftStore::ReadResult result;
    if (m_draftLoad) {
        result = m_draftLoad->result();
        m_draftLoad.reset();
    } else if (!m_draftLoading) {
        return;
    }
    if (result.draft) {
        DraftStore::Draft &draft = *result.draft;
        m_tools->productList()->reset(std::move(draft.productList));
        m_tools->landing().snapshots() = std::move(draft.snapshots);
        const QString key = draft.currentOfferId.isEmpty() ? currentKey : draft.currentOfferId;
        const auto found = m_tools->landing().snapshots().constFind(key);
        if (found != m_tools->landing().snapshots().constEnd()) {
            setCurrentOfferId(draft.currentOfferId);
            m_tools->product()->restore(*found);
        }
    } else if (result.exists) {
        // Moved aside at once, so the seller can be told where it is; when
        // it cannot be moved now, the first save tries again before writing.
        const std::optional<QString> path = DraftFile::path();
        m_setAsideUnreadableDraft = !path || !setAsideUnreadableDraft(*path);
    }
    setDraftLoading(false);
    if (std::exchange(m_saveAfterDraftLoad, false))
        saveDraftToDisk();
}

void WorkbenchModel::setDraftLoading(bool value)
{
    m_draftLoading = value;
    emit draftLoadingChanged();
}
