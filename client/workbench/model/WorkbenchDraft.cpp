// The draft file and the per-product snapshots.

#include "workbench/model/WorkbenchModel.h"

#include "core/AtomicFile.h"
#include "core/ClientLog.h"
#include "workbench/model/DraftJsonReader.h"
#include "workbench/model/DraftJsonWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

const QString currentKey = QStringLiteral("__current__");

struct Draft
{
    QList<ProductRow> productList;
    QString currentOfferId;
    QMap<QString, WorkbenchSnapshot> snapshots;
};

// The nine members of a product row.
struct RowField
{
    QStringView key;
    QString ProductRow::*member;
};
constexpr RowField rowFields[] = {
    {u"offerId", &ProductRow::offerId}, {u"title", &ProductRow::title},   {u"link", &ProductRow::link},
    {u"image", &ProductRow::image},     {u"price", &ProductRow::price},   {u"sales", &ProductRow::sales},
    {u"repurchaseRate", &ProductRow::repurchaseRate}, {u"shop", &ProductRow::shop}, {u"region", &ProductRow::region},
};

std::optional<ProductRow> readRow(DraftJsonReader &json)
{
    ProductRow row;
    quint32 seen = 0;
    const bool ok = json.object([&](QStringView key) {
        for (int i = 0; i < int(std::size(rowFields)); ++i) {
            if (key == rowFields[i].key) {
                seen |= 1u << i;
                return json.string(row.*rowFields[i].member);
            }
        }
        return json.skip();
    });
    if (!ok || seen != (1u << std::size(rowFields)) - 1)
        return std::nullopt;
    return row;
}

// Read straight from the text, member by member. Every member is required with
// its JSON type; anything else fails the whole draft.
std::optional<Draft> decodeDraft(DraftJsonReader &json)
{
    Draft draft;
    bool hasProducts = false;
    bool hasCurrent = false;
    bool hasSnapshots = false;
    const bool ok = json.object([&](QStringView key) {
        if (key == u"productList") {
            hasProducts = true;
            draft.productList.clear();
            return json.array([&] {
                std::optional<ProductRow> row = readRow(json);
                if (row)
                    draft.productList << std::move(*row);
                return row.has_value();
            });
        }
        if (key == u"currentOfferId") {
            hasCurrent = true;
            return json.string(draft.currentOfferId);
        }
        if (key == u"snapshots") {
            hasSnapshots = true;
            draft.snapshots.clear();
            return json.object([&](QStringView name) {
                const QString offerId = name.toString();
                std::optional<WorkbenchSnapshot> snapshot = WorkbenchSnapshot::read(json);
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

// Reads the draft file through the reader's one small window: beside what it
// builds, no more of the file is in memory than that window at any time. A
// long text is read twice (measured, then decoded); our saves replace the file
// by renaming, so the open file does not change between the two.
std::optional<Draft> readDraftFile(QFile &file)
{
    DraftJsonReader json(file);
    return decodeDraft(json);
}

// The whole draft as compact JSON, written as it is made.
bool writeDraft(QIODevice &device, const QList<ProductRow> &productList, const QString &currentOfferId,
                const QMap<QString, WorkbenchSnapshot> &snapshots)
{
    DraftJsonWriter json(device);
    json.beginObject();
    json.key(u"productList");
    json.beginArray();
    for (const ProductRow &row : productList)
        json.value(row.toJson());
    json.endArray();
    json.key(u"currentOfferId");
    json.string(currentOfferId);
    json.key(u"snapshots");
    json.beginObject();
    for (auto it = snapshots.cbegin(); it != snapshots.cend(); ++it) {
        json.key(it.key());
        it.value().writeJson(json);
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
    static const QRegularExpression temporary(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(draft.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    const QStringList names = folder.entryList({draft.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        if (temporary.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
    }
}

// Moves an unreadable draft out of the way under a name of its own, so that
// the next save cannot overwrite what the user may still want back.
bool setAside(const QString &path)
{
    if (!QFile::exists(path))
        return true;
    const QString base = path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString target = base;
    for (int n = 1; QFile::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target))
        return false;
    maveloAppendLog(QStringLiteral("draft_set_aside ") + QFileInfo(target).fileName());
    return true;
}

}

std::optional<QString> WorkbenchModel::draftFilePath()
{
    const std::optional<QString> folder = maveloSupportDirectory();
    if (!folder)
        return std::nullopt;
    QDir().mkpath(*folder);
    return *folder + QStringLiteral("/workbench-draft.json");
}

WorkbenchSnapshot WorkbenchModel::captureSnapshot() const
{
    WorkbenchSnapshot snapshot;
    snapshot.productName = m_productName;
    snapshot.title = m_title;
    snapshot.subtitle = m_subtitle;
    snapshot.pointsText = m_pointsText;
    snapshot.proof = m_proof;
    snapshot.category = m_category;
    snapshot.linkGroup = m_linkGroup;
    snapshot.uploaded = m_uploaded;
    snapshot.refIndex = m_refIndex;
    snapshot.generated = m_generated;
    snapshot.newShots = m_newShots;
    snapshot.activeShot = m_activeShot;
    snapshot.compareMode = m_compareMode;
    snapshot.canvasMode = m_canvasMode;
    snapshot.sliderPct = m_sliderPct;
    snapshot.productVideoUrl = m_productVideoUrl;
    return snapshot;
}

void WorkbenchModel::restoreSnapshot(const WorkbenchSnapshot &snapshot)
{
    setProductName(snapshot.productName);
    setTitle(snapshot.title);
    setSubtitle(snapshot.subtitle);
    setPointsText(snapshot.pointsText);
    setProof(snapshot.proof);
    setCategory(snapshot.category);
    setLinkGroup(snapshot.linkGroup);
    setUploaded(snapshot.uploaded);
    setRefIndex(snapshot.refIndex);
    setGenerated(snapshot.generated);
    setNewShots(snapshot.newShots);
    setActiveShot(snapshot.activeShot);
    setCompareMode(snapshot.compareMode);
    setCanvasMode(snapshot.canvasMode);
    setSliderPct(snapshot.sliderPct);
    setProductVideoUrl(snapshot.productVideoUrl);
}

void WorkbenchModel::saveDraftToDisk()
{
    const std::optional<QString> path = draftFilePath();
    if (!path)
        return;
    if (m_setAsideUnreadableDraft) {
        if (!setAside(*path))
            return;
        m_setAsideUnreadableDraft = false;
    }
    QMap<QString, WorkbenchSnapshot> snapshots = m_snapshots;
    snapshots.insert(m_currentOfferId.isEmpty() ? currentKey : m_currentOfferId, captureSnapshot());

    AtomicFile::writeWith(*path, [&](QIODevice &file) {
        return writeDraft(file, m_productList, m_currentOfferId, snapshots);
    });
}

void WorkbenchModel::loadDraftFromDisk()
{
    const std::optional<QString> path = draftFilePath();
    if (!path)
        return;
    removeKilledSaves(*path);
    QFile file(*path);
    if (!file.exists())
        return;
    std::optional<Draft> draft;
    // Unbuffered: the reader's window is the only copy of the text.
    if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        draft = readDraftFile(file);
    if (!draft) {
        m_setAsideUnreadableDraft = true;
        return;
    }
    setProductList(std::move(draft->productList));
    m_snapshots = std::move(draft->snapshots);
    const QString key = draft->currentOfferId.isEmpty() ? currentKey : draft->currentOfferId;
    const auto found = m_snapshots.constFind(key);
    if (found == m_snapshots.constEnd())
        return;
    setCurrentOfferId(draft->currentOfferId);
    restoreSnapshot(*found);
}
