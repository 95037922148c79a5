/*
 * Holds the editable state of the product being worked on: texts, uploaded photos, generated
 * images and how the canvas shows them. Setters store the value and emit unconditionally, and the
 * selling points are computed from their text on request. Switching products goes through capture,
 * which copies the fields into a snapshot, and restore, which feeds one back through the setters.
 * The two must cover the same fields: one missing from restore would keep the value of the product
 * left before.
 */
#include "workbench/model/WorkbenchProduct.h"

#include "workbench/model/ImageSource.h"
#include "workbench/model/WorkbenchText.h"

#include <QVariant>

#include <algorithm>

WorkbenchProduct::WorkbenchProduct(QObject *parent) : QObject(parent)
{
    // points() is computed from this text and has no setter, so its signal has to follow the
    // text's.
    connect(this, &WorkbenchProduct::pointsTextChanged, this, &WorkbenchProduct::pointsChanged);
}

void WorkbenchProduct::setProductName(QString value)
{
    m_productName = std::move(value);
    emit productNameChanged();
}

void WorkbenchProduct::setTitle(QString value)
{
    m_title = std::move(value);
    emit titleChanged();
}

void WorkbenchProduct::setSubtitle(QString value)
{
    m_subtitle = std::move(value);
    emit subtitleChanged();
}

void WorkbenchProduct::setPointsText(QString value)
{
    m_pointsText = std::move(value);
    emit pointsTextChanged();
}

void WorkbenchProduct::setProof(QString value)
{
    m_proof = std::move(value);
    emit proofChanged();
}

void WorkbenchProduct::setCategory(QString value)
{
    m_category = std::move(value);
    emit categoryChanged();
}

void WorkbenchProduct::setLinkGroup(QString value)
{
    m_linkGroup = std::move(value);
    emit linkGroupChanged();
}

void WorkbenchProduct::setUploaded(QStringList value)
{
    m_uploaded = std::move(value);
    emit uploadedChanged();
}

void WorkbenchProduct::setRefIndex(int value)
{
    m_refIndex = value;
    emit refIndexChanged();
}

// Replaces the whole map, keyed by shot number; the signal does not say which entry changed.
void WorkbenchProduct::setGenerated(QMap<int, GenImage> value)
{
    m_generated = std::move(value);
    emit generatedChanged();
}

void WorkbenchProduct::setNewShots(QSet<int> value)
{
    m_newShots = std::move(value);
    emit newShotsChanged();
}

void WorkbenchProduct::setActiveShot(int value)
{
    m_activeShot = value;
    emit activeShotChanged();
}

void WorkbenchProduct::setCompareMode(QString value)
{
    m_compareMode = std::move(value);
    emit compareModeChanged();
}

void WorkbenchProduct::setCanvasMode(QString value)
{
    m_canvasMode = std::move(value);
    emit canvasModeChanged();
}

void WorkbenchProduct::setSliderPct(double value)
{
    m_sliderPct = value;
    emit sliderPctChanged();
}

void WorkbenchProduct::setProductVideoUrl(QString value)
{
    m_productVideoUrl = std::move(value);
    emit productVideoUrlChanged();
}

// Splits the text at separators, keeping order and duplicates and dropping empty pieces. For
// "A、B//C", take(1) gives A, take(3) gives B, take(4) finds nothing between the slashes, and the
// closing take(6) gives C.
QStringList WorkbenchProduct::points() const
{
    QStringList result;
    qsizetype start = 0;
    // `end` is the separator's position and is not part of the piece. `start` moves past it even
    // when the piece is dropped, or the next piece would begin with the separator.
    const auto take = [&](qsizetype end) {
        QString piece = WorkbenchText::trimSpaces(m_pointsText.mid(start, end - start));
        if (!piece.isEmpty())
            result << piece;
        start = end + 1;
    };
    for (qsizetype at = 0; at < m_pointsText.size(); ++at) {
        // Each separator is a single UTF-16 unit, so comparing units is enough. A slash inside a
        // point splits it as well: "24h/7d" becomes two points.
        switch (m_pointsText.at(at).unicode()) {
        case u'\n':
        case u'\r':
        case u'·':
        case u'、':
        case u',':
        case u'，':
        case u'|':
        case u'/':
            take(at);
            break;
        default:
            break;
        }
    }
    // The last piece has no separator after it. For an empty text the loop does not run, and this
    // call drops the empty piece, so the list is empty.
    take(m_pointsText.size());
    return result;
}

// Views of the map and the set for QML. The values are implicitly shared, so
// no image text is copied.

QVariantMap WorkbenchProduct::generatedView() const
{
    QVariantMap view;
    // QVariantMap takes only text keys, so shot 3 is found under "3". The view is ordered as text,
    // with "10" before "2".
    for (auto it = m_generated.cbegin(); it != m_generated.cend(); ++it)
        view.insert(QString::number(it.key()), QVariant::fromValue(it.value()));
    return view;
}

QList<int> WorkbenchProduct::newShotsView() const
{
    QList<int> view(m_newShots.cbegin(), m_newShots.cend());
    // A QSet has no defined order; sorting gives QML the same list for the same set.
    std::sort(view.begin(), view.end());
    return view;
}

WorkbenchSnapshot WorkbenchProduct::capture() const
{
    WorkbenchSnapshot snapshot;
    snapshot.productName = m_productName;
    snapshot.title = m_title;
    snapshot.subtitle = m_subtitle;
    snapshot.pointsText = m_pointsText;
    snapshot.proof = m_proof;
    snapshot.category = m_category;
    snapshot.linkGroup = m_linkGroup;
    // The photos are the one field converted on the way, from texts to image sources; restore
    // turns them back with textsOf.
    snapshot.uploaded = ImageSource::listOf(m_uploaded);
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

// Each setter emits at once, so a slot running midway sees new values in the fields already set
// and old ones in the rest.
void WorkbenchProduct::restore(const WorkbenchSnapshot &snapshot)
{
    setProductName(snapshot.productName);
    setTitle(snapshot.title);
    setSubtitle(snapshot.subtitle);
    setPointsText(snapshot.pointsText);
    setProof(snapshot.proof);
    setCategory(snapshot.category);
    // Set after name and title, so the last visualGroupChanged of a restore is computed from all
    // three new values.
    setLinkGroup(snapshot.linkGroup);
    setUploaded(ImageSource::textsOf(snapshot.uploaded));
    // Follows the photos, so a slot of refIndexChanged looks the index up in the new list.
    setRefIndex(snapshot.refIndex);
    setGenerated(snapshot.generated);
    setNewShots(snapshot.newShots);
    setActiveShot(snapshot.activeShot);
    setCompareMode(snapshot.compareMode);
    setCanvasMode(snapshot.canvasMode);
    setSliderPct(snapshot.sliderPct);
    setProductVideoUrl(snapshot.productVideoUrl);
}
