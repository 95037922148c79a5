/*
 * Keeps the fields of the product being worked on and sends every change through one gate, which
 * emits the field's signal or, inside a batch, notes a bit for later. Restoring a snapshot runs
 * the ordinary setters in one batch, so listeners hear of the product once all of it is stored.
 * Setting pictures also starts a second path: sources held only as bytes get their texts made on
 * worker threads, and a watcher brings these back to be stored and announced. Only that conversion
 * runs elsewhere; the members are used without a lock.
 */
#include "workbench/product/WorkbenchProduct.h"

#include "workbench/pictures/ImageSource.h"
#include "workbench/pictures/PictureDecoder.h"
#include "workbench/product/ShopSettings.h"
#include "workbench/text/WorkbenchText.h"

#include <QFutureWatcher>
#include <QVariant>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <utility>

WorkbenchProduct::WorkbenchProduct(ShopSettings &shop, QObject *parent) : QObject(parent), m_shop(shop)
{
    // The points are worked out from pointsText on each read and have no setter, so their signal
    // has to follow that of the text.
    connect(this, &WorkbenchProduct::pointsTextChanged, this, &WorkbenchProduct::pointsChanged);
}

WorkbenchProduct::Batch::Batch(WorkbenchProduct &product) : m_product(product)
{
    ++m_product.m_batches;
}

WorkbenchProduct::Batch::~Batch()
{
    // Batches nest by counting. A restore inside a caller's own batch takes the count from 1 to 2
    // and back to 1, and nothing is announced until the caller's batch ends.
    if (--m_product.m_batches == 0)
        m_product.endBatch();
}

void WorkbenchProduct::announce(Field field)
{
    if (m_batches > 0) {
        // A field set several times leaves one bit and so one signal. Uploaded, the eighth field,
        // has value 7 and sets bit 128; the 32 bits are the limit on how many fields there can be.
        m_unannounced |= 1u << int(field);
        return;
    }
    switch (field) {
    case Field::ProductName:
        emit productNameChanged();
        break;
    case Field::Title:
        emit titleChanged();
        break;
    case Field::Subtitle:
        emit subtitleChanged();
        break;
    case Field::PointsText:
        emit pointsTextChanged();
        break;
    case Field::Proof:
        emit proofChanged();
        break;
    case Field::Category:
        emit categoryChanged();
        break;
    case Field::LinkGroup:
        emit linkGroupChanged();
        break;
    case Field::Uploaded:
        emit uploadedChanged();
        break;
    case Field::RefIndex:
        emit refIndexChanged();
        break;
    case Field::Generated:
        emit generatedChanged();
        break;
    case Field::NewShots:
        emit newShotsChanged();
        break;
    case Field::ActiveShot:
        emit activeShotChanged();
        break;
    case Field::CompareMode:
        emit compareModeChanged();
        break;
    case Field::CanvasMode:
        emit canvasModeChanged();
        break;
    case Field::SliderPct:
        emit sliderPctChanged();
        break;
    case Field::ProductVideoUrl:
        emit productVideoUrlChanged();
        break;
    case Field::Count:
        break;
    }
}

void WorkbenchProduct::endBatch()
{
    // Taken first: what a listener sets now is announced as it is set.
    const quint32 fields = std::exchange(m_unannounced, 0);
    // The count is 0 by now, so announce emits instead of noting the bit again. Walking the values
    // upwards makes the enum's order the order of the signals.
    for (int field = 0; field < int(Field::Count); ++field) {
        if (fields & (1u << field))
            announce(Field(field));
    }
    // The pictures' texts are asked for once, with all of them in.
    if (fields & ((1u << int(Field::Uploaded)) | (1u << int(Field::Generated))))
        makeTexts();
}

void WorkbenchProduct::setProductName(QString value)
{
    m_productName = std::move(value);
    announce(Field::ProductName);
}

void WorkbenchProduct::setTitle(QString value)
{
    m_title = std::move(value);
    announce(Field::Title);
}

void WorkbenchProduct::setSubtitle(QString value)
{
    m_subtitle = std::move(value);
    announce(Field::Subtitle);
}

void WorkbenchProduct::setPointsText(QString value)
{
    m_pointsText = std::move(value);
    announce(Field::PointsText);
}

void WorkbenchProduct::setProof(QString value)
{
    m_proof = std::move(value);
    announce(Field::Proof);
}

void WorkbenchProduct::setCategory(QString value)
{
    m_category = std::move(value);
    announce(Field::Category);
}

void WorkbenchProduct::setLinkGroup(QString value)
{
    m_linkGroup = std::move(value);
    announce(Field::LinkGroup);
}

void WorkbenchProduct::setPhotos(QList<ImageSource> value)
{
    m_uploaded = std::move(value);
    announce(Field::Uploaded);
    // Comes after the announcement, so views first show an empty entry for a photo without text
    // and are told again when the text arrives. Inside a batch this call returns at once and
    // endBatch makes up for it.
    makeTexts();
}

void WorkbenchProduct::setRefIndex(int value)
{
    m_refIndex = value;
    announce(Field::RefIndex);
}

void WorkbenchProduct::setGenerated(QMap<int, GenImage> value)
{
    m_generated = std::move(value);
    announce(Field::Generated);
    makeTexts();
}

void WorkbenchProduct::setNewShots(QSet<int> value)
{
    m_newShots = std::move(value);
    announce(Field::NewShots);
}

void WorkbenchProduct::setActiveShot(int value)
{
    m_activeShot = value;
    announce(Field::ActiveShot);
}

void WorkbenchProduct::setCompareMode(QString value)
{
    m_compareMode = std::move(value);
    announce(Field::CompareMode);
}

void WorkbenchProduct::setCanvasMode(QString value)
{
    m_canvasMode = std::move(value);
    announce(Field::CanvasMode);
}

void WorkbenchProduct::setSliderPct(double value)
{
    m_sliderPct = value;
    announce(Field::SliderPct);
}

void WorkbenchProduct::setProductVideoUrl(QString value)
{
    m_productVideoUrl = std::move(value);
    announce(Field::ProductVideoUrl);
}

QStringList WorkbenchProduct::points() const
{
    QStringList result;
    qsizetype start = 0;
    // Takes the piece from `start` up to the mark at `end` and steps over the mark. In "a、b\r\nc"
    // the cuts at 1 and 3 give "a" and "b", the cut at 4 is empty and dropped, and the end at 6
    // gives "c".
    const auto take = [&](qsizetype end) {
        QString piece = WorkbenchText::trimSpaces(m_pointsText.mid(start, end - start));
        if (!piece.isEmpty())
            result << piece;
        start = end + 1;
    };
    for (qsizetype at = 0; at < m_pointsText.size(); ++at) {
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
    // The last piece has no mark behind it. Without this call a text with no marks would give no
    // points at all.
    take(m_pointsText.size());
    return result;
}

// Views of the map and the set for QML. The values are implicitly shared, so
// no image text is copied.

QStringList WorkbenchProduct::uploadedView() const
{
    // One entry for each photo, also where the text is still empty, so an index means the same
    // photo here and in photos().
    QStringList view;
    view.reserve(m_uploaded.size());
    for (const ImageSource &photo : m_uploaded)
        view.append(photo.text());
    return view;
}

QVariantMap WorkbenchProduct::generatedView() const
{
    QVariantMap view;
    // An image without its text keeps its key with an empty source, so views can tell a shot being
    // prepared from one that has no image. The keys become strings and sort as such: "10" comes
    // before "2".
    for (auto it = m_generated.cbegin(); it != m_generated.cend(); ++it) {
        const ImageSource &source = it.value().src;
        view.insert(QString::number(it.key()),
                    QVariant::fromValue(source.hasText() ? it.value() : GenImage(ImageSource(QString()))));
    }
    return view;
}

QList<int> WorkbenchProduct::newShotsView() const
{
    // A QSet has no fixed order; sorting gives views the same list for the same shots each time.
    QList<int> view(m_newShots.cbegin(), m_newShots.cend());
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
    snapshot.uploaded.reserve(m_uploaded.size());
    for (const ImageSource &photo : m_uploaded)
        snapshot.uploaded.append(photo.kept());
    snapshot.refIndex = m_refIndex;
    for (auto it = m_generated.cbegin(); it != m_generated.cend(); ++it)
        snapshot.generated.insert(it.key(), GenImage(it.value().src.kept()));
    snapshot.newShots = m_newShots;
    snapshot.activeShot = m_activeShot;
    snapshot.compareMode = m_compareMode;
    snapshot.canvasMode = m_canvasMode;
    snapshot.sliderPct = m_sliderPct;
    snapshot.productVideoUrl = m_productVideoUrl;
    // These two are read from the shop settings, not from the product. The composition is not
    // captured, and restore does not set it.
    snapshot.platform = m_shop.platform();
    snapshot.shopPreset = m_shop.shopPreset();
    return snapshot;
}

void WorkbenchProduct::restore(const WorkbenchSnapshot &snapshot)
{
    // The shop settings announce their own changes now; the product's
    // fields are announced together at the end.
    const Batch batch(*this);
    // The shot set first, so that the main images and the shot on the canvas
    // come back into the set they were made for. A marketplace no tab has
    // (a draft not written by this client) leaves the tab as it is.
    if (ShopSettings::isPlatform(snapshot.platform))
        m_shop.setPlatform(snapshot.platform);
    // Any preset other than "lunebo" is turned into none, whereas an unknown marketplace leaves
    // the current one standing.
    m_shop.setShopPreset(snapshot.shopPreset == QLatin1String("lunebo") ? snapshot.shopPreset : QString());
    setProductName(snapshot.productName);
    setTitle(snapshot.title);
    setSubtitle(snapshot.subtitle);
    setPointsText(snapshot.pointsText);
    setProof(snapshot.proof);
    setCategory(snapshot.category);
    setLinkGroup(snapshot.linkGroup);
    // The text making that setPhotos and setGenerated ask for is held back by the batch. One pass
    // at its end covers both, so bytes shared by a photo and a main image are converted once.
    setPhotos(snapshot.uploaded);
    setRefIndex(snapshot.refIndex);
    setGenerated(snapshot.generated);
    setNewShots(snapshot.newShots);
    setActiveShot(snapshot.activeShot);
    setCompareMode(snapshot.compareMode);
    setCanvasMode(snapshot.canvasMode);
    setSliderPct(snapshot.sliderPct);
    setProductVideoUrl(snapshot.productVideoUrl);
}

void WorkbenchProduct::makeTexts()
{
    // endBatch calls again once the last batch is over, when both photos and main images are in
    // place.
    if (m_batches > 0)
        return;
    QList<QByteArray> bytes;
    const auto wanted = [&](const ImageSource &source) {
        if (source.hasText() || source.isEmpty())
            return;
        // Buffers are compared by address, which spares comparing whole pictures. Shared copies of
        // one picture count as the same; equal pictures in separate buffers are each converted.
        const char *data = source.ascii().constData();
        const auto same = [data](const QByteArray &held) { return held.constData() == data; };
        if (std::none_of(m_coming.cbegin(), m_coming.cend(), same) && std::none_of(bytes.cbegin(), bytes.cend(), same))
            bytes.append(source.ascii());
    };
    for (const ImageSource &photo : std::as_const(m_uploaded))
        wanted(photo);
    for (const GenImage &image : std::as_const(m_generated))
        wanted(image.src);
    if (bytes.isEmpty())
        return;
    // Marks these bytes as under way, so a setter called before the texts arrive does not start
    // the same work twice. It also makes makingTexts true from here on.
    m_coming.append(bytes);
    // A child of the product: if the product is destroyed first, the watcher goes with it and
    // takeTexts is not called on a dead object.
    auto *made = new QFutureWatcher<QString>(this);
    // Connected before setFuture, so a run that ends quickly is still heard. The results come in
    // the order of `bytes`, so text i belongs to bytes i; the captured copy also keeps the buffers
    // alive, and with them the addresses takeTexts compares.
    connect(made, &QFutureWatcherBase::finished, this, [this, made, bytes] {
        made->deleteLater();
        takeTexts(bytes, made->future().results());
    });
    // One text a worker: the pictures of a product come in at once. The
    // threads that decode the pictures make them (their decoding waits for
    // them anyway); the application's pool stays free for Qt's own helpers,
    // which the main thread waits for while it scales a picture.
    made->setFuture(QtConcurrent::mapped(PictureDecoder::pool(), bytes,
                                         [](const QByteArray &ascii) { return QString::fromLatin1(ascii); }));
}

void WorkbenchProduct::takeTexts(const QList<QByteArray> &bytes, const QList<QString> &texts)
{
    // Only this run's bytes are taken off, as a later makeTexts may have added others. It happens
    // before the announcements below, so a listener that asks makingTexts gets the state after
    // this run.
    m_coming.removeIf([&bytes](const QByteArray &held) {
        return std::any_of(bytes.cbegin(), bytes.cend(),
                           [&held](const QByteArray &made) { return made.constData() == held.constData(); });
    });
    // A source is known by the very bytes it holds: the ones handed to the
    // worker are held by `bytes` still, so no other source can hold them. A
    // source replaced meanwhile is not there any more and takes nothing.
    const auto textFor = [&](const ImageSource &source) -> const QString * {
        if (source.hasText())
            return nullptr;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (source.ascii().constData() == bytes.at(i).constData() && source.size() == bytes.at(i).size())
                return &texts.at(i);
        }
        return nullptr;
    };
    bool photos = false;
    // Every matching photo is filled, not just the first, since makeTexts converts a shared buffer
    // once for all its users. Writing through the loop detaches a shared list, so a copy held
    // elsewhere keeps its sources as they were.
    for (ImageSource &photo : m_uploaded) {
        if (const QString *text = textFor(photo)) {
            photo = photo.withText(*text);
            photos = true;
        }
    }
    bool results = false;
    for (GenImage &image : m_generated) {
        if (const QString *text = textFor(image.src)) {
            image.src = image.src.withText(*text);
            results = true;
        }
    }
    // Announced after both loops, so a listener to the photos already finds the main images filled
    // in. If every source was replaced meanwhile, nothing matched and nothing is announced.
    if (photos)
        announce(Field::Uploaded);
    if (results)
        announce(Field::Generated);
}
