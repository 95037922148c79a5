// Product-link collection: ask the service to collect a pasted link, download
// the product's photos and map the product record onto the workbench.

#include "core/TextRules.h"
#include "service/Outcome.h"
#include "workbench/pictures/CollectedImages.h"
#include "workbench/model/WorkbenchModel.h"
#include "workbench/productlist/ProductListModel.h"
#include "workbench/runs/ImageRuns.h"
#include "workbench/text/CollectedText.h"
#include "workbench/text/WorkbenchText.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString middleDot = QStringLiteral(" · ");

QString textOf(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

// A collected text for a field of one line: control and invisible format
// characters (a right-to-left override among them) go, and a line break or a
// tab becomes a space.
QString oneLine(const QString &text)
{
    return TextRules::withoutControls(text, TextRules::LineBreaks::Space);
}

// A price as the service gave it: a text unchanged, a number as its shortest
// plain decimal text (59 → "59", 59.9 → "59.9").
QString priceText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QLocale::c().toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    return {};
}

}

void WorkbenchModel::collect()
{
    const QString link = WorkbenchText::trimSpaces(m_linkInput);
    if (link.isEmpty()) {
        setToast(QStringLiteral("请粘贴 1688 / 淘宝 / 天猫商品链接"));
        return;
    }
    if (m_collecting)
        return;
    // Nothing is asked of a seller who cannot collect: the toast says to
    // sign in first.
    if (!sessionClient())
        return;
    // The link field keeps its link when another product is opened, so a
    // press may replace a product the link was never meant for: what that
    // would drop is asked about first.
    const QString open = currentOfferId();
    // A run that has its request ready while the question is up waits for
    // the answer, and then for the collection to be out: it is sent only if
    // the seller keeps the product.
    const ImageRuns::ReplaceQuestion asking(*m_tools->runs());
    if (!mayReplaceOpenProduct(Replacing::ByAPastedLink))
        return;
    // The question box runs the event loop: what it asked about must still
    // be what is replaced.
    if (m_collecting || currentOfferId() != open)
        return;
    // Nothing more is made for the product being replaced while the
    // collection is out (no image run starts then): a whole-set or
    // detail-set run stops now; the image out still lands by the rules of
    // RunGuard.
    const QString stopped = stopSetRun();
    collectURLAsync(link, CollectionInto::NewProduct);
    if (!stopped.isEmpty())
        setToast(m_toast + QStringLiteral(" · ") + stopped);
}

QCoro::Task<bool> WorkbenchModel::collectURLAsync(QString link, CollectionInto into, QString left)
{
    const std::optional<BackendClient> client = sessionClient();
    if (!client)
        co_return false;
    // Set before the first wait, so a second press finds the collection busy.
    setCollecting(true);
    setToast(QStringLiteral("正在采集商品，请稍候…"));
    // Nothing opens another product while a collection runs (loadProduct
    // waits for it), so only the model's end is to be watched for.
    const QPointer<WorkbenchModel> self(this);

    const Outcome<QJsonObject> collected = co_await settle(client->collectProductLink(link));
    if (!self)
        co_return false;
    if (!collected.value) {
        setCollecting(false);
        // A row that could not be collected is not opened: the page still
        // shows the product left, and belongs to it again.
        if (into == CollectionInto::OpenRow)
            returnToLeftProduct(left);
        setToast(collected.failureText(QStringLiteral("链接采集失败，请检查链接是否公开可访问")));
        co_return false;
    }

    // A pasted link that is the open row's own brings the row in again: it
    // stays the row open, as when the row collects its link itself.
    if (into == CollectionInto::NewProduct && isOpenRowsOwn(link, *collected.value))
        into = CollectionInto::OpenRow;
    const std::optional<QString> leftOutNote = co_await applyCollected(*collected.value, into);
    if (!self)
        co_return false;
    setCollecting(false);
    if (!leftOutNote)
        co_return false;
    setToast(QStringLiteral("已采集：") + m_tools->product()->productName() + QStringLiteral("（")
             + QString::number(m_tools->product()->photos().size()) + QStringLiteral(" 张素材") + *leftOutNote
             + QStringLiteral("）"));
    co_return true;
}

bool WorkbenchModel::isOpenRowsOwn(const QString &link, const QJsonObject &product) const
{
    const ProductRow *row = currentOfferId().isEmpty() ? nullptr : productList()->find(currentOfferId());
    if (!row)
        return false;
    const QString rowLink = WorkbenchText::trimSpaces(row->link);
    if (!rowLink.isEmpty() && rowLink == WorkbenchText::trimSpaces(link))
        return true;
    // The offer ID as the service names it: a text, or a whole number.
    const QJsonValue offer = product.value(QLatin1String("offerId"));
    QString offerId;
    if (offer.isString())
        offerId = WorkbenchText::trimSpaces(offer.toString());
    else if (const double number = offer.toDouble(-1);
             offer.isDouble() && number >= 0 && number < 1e15 && number == std::floor(number))
        offerId = QString::number(number, 'f', 0);
    return !offerId.isEmpty() && offerId == row->offerId;
}

QCoro::Task<std::optional<QString>> WorkbenchModel::applyCollected(QJsonObject product, CollectionInto into)
{
    const QPointer<WorkbenchModel> self(this);

    // Read everything first.
    const QJsonObject brief = product.value(QLatin1String("brief")).toObject();
    const QJsonObject copy = brief.value(QLatin1String("copy")).toObject();
    QJsonArray pointItems;
    if (copy.value(QLatin1String("points")).isArray())
        pointItems = copy.value(QLatin1String("points")).toArray();
    else if (product.value(QLatin1String("points")).isArray())
        pointItems = product.value(QLatin1String("points")).toArray();
    QStringList specLines;
    QStringList sellingPoints;
    for (const QJsonValue &item : std::as_const(pointItems)) {
        QString point;
        if (item.isString())
            point = item.toString();
        else if (item.isObject() && item.toObject().value(QLatin1String("text")).isString())
            point = item.toObject().value(QLatin1String("text")).toString();
        else
            continue;
        point = oneLine(point);
        (CollectedText::isAttributeLine(point) ? specLines : sellingPoints).append(point);
    }

    const QJsonValue titleValue = product.value(QLatin1String("title"));
    const QString fullTitle =
        WorkbenchText::trimSpaces(titleValue.isString() ? oneLine(titleValue.toString()) : QStringLiteral("采集商品"));
    const QString description = WorkbenchText::trimSpaces(oneLine(textOf(product.value(QLatin1String("description")))));
    const QStringList photoSources = CollectedImages::photoSources(product);
    QSet<QString> detailSources;
    for (const QJsonValue &item : product.value(QLatin1String("detailImages")).toArray()) {
        const QString source = CollectedImages::sourceFrom(item);
        if (source.startsWith(QLatin1String("http")) || source.startsWith(QLatin1String("data:")))
            detailSources.insert(source);
    }

    // Download second, within the collection's bound; only photos whole
    // are material.
    auto downloading = CollectedImages::download(m_tools->services().transport(), photoSources,
                                                 QDeadlineTimer(m_collectionPhotosBound, Qt::PreciseTimer), this);
    const CollectedImages::Downloaded downloaded = co_await std::move(downloading);
    if (!self)
        co_return std::nullopt;
    const QStringList &photos = downloaded.photos;
    QStringList detailPhotos;
    for (qsizetype i = 0; i < photos.size(); ++i) {
        if (detailSources.contains(downloaded.sources.at(i)))
            detailPhotos.append(photos.at(i));
    }

    // Write last, all at once. A whole-set or detail-set run made for the
    // product as it was has stopped when the collection went out (no image
    // run starts while it is out: this stops none but one begun some other
    // way), and results still out for it find their places emptied
    // (RunGuard): they say so when they come.
    stopSetRun();
    if (into == CollectionInto::NewProduct && !currentOfferId().isEmpty()) {
        // A pasted link's product is in no row: the row open keeps what was
        // made for it under its id, as when another row is opened (results
        // still out for it land there), and the list marks no row open.
        m_tools->landing().snapshots().insert(currentOfferId(), m_tools->product()->capture());
        setCurrentOfferId(QString());
    }
    // Another product in the open one's place, under the same offer ID: what
    // was made for the one before stays that one's. Noted before the name,
    // whose change tells the tools.
    m_tools->landing().noteCollection();
    // The product's fields change as one, announced when the batch ends: the
    // page redraws the new product once, not once for each of its fields.
    std::optional<WorkbenchProduct::Batch> batch(std::in_place, *m_tools->product());
    m_tools->product()->setProductName(fullTitle);
    const QString copyTitle = oneLine(textOf(copy.value(QLatin1String("title"))));
    m_tools->product()->setTitle(!copyTitle.isEmpty() ? copyTitle : CollectedText::shortTitle(fullTitle));
    const QString copySubtitle = oneLine(textOf(copy.value(QLatin1String("subtitle"))));
    m_tools->product()->setSubtitle(!copySubtitle.isEmpty() ? copySubtitle
                                                            : WorkbenchText::leftGraphemes(description, 34));
    if (!sellingPoints.isEmpty())
        m_tools->product()->setPointsText(sellingPoints.mid(0, 5).join(u'\n'));
    if (!specLines.isEmpty())
        m_tools->product()->setProof(specLines.mid(0, 4).join(middleDot));
    else
        m_tools->product()->setProof(sellingPoints.mid(0, 4).join(middleDot));
    const QString category = oneLine(textOf(brief.value(QLatin1String("category"))));
    if (!category.isEmpty())
        m_tools->product()->setCategory(category);
    const QString platform = textOf(product.value(QLatin1String("platform")));
    if (platform == u"淘宝" || platform == u"天猫")
        assignPlatform(QStringLiteral("taobao"));
    m_tools->product()->setLinkGroup(QString());
    // A row collecting into itself is the same offer collected again: what
    // it holds is the seller's and stays (the photos the collection did not
    // bring, after its own; the main images made), for nothing was asked
    // about them. A row opened with no state kept holds nothing yet.
    QStringList material = photos;
    if (into == CollectionInto::OpenRow) {
        for (const QString &photo : m_tools->product()->uploaded()) {
            if (!material.contains(photo))
                material.append(photo);
        }
    }
    if (!photos.isEmpty()) {
        m_tools->product()->setUploaded(material);
        m_tools->product()->setRefIndex(0);
        m_tools->product()->setCanvasMode(QStringLiteral("material"));
    }
    m_tools->product()->setProductVideoUrl(
        WorkbenchText::trimSpaces(textOf(product.value(QLatin1String("sourceVideo")))));
    if (into != CollectionInto::OpenRow)
        m_tools->mainImages()->resetBatch();
    batch.reset();

    QMap<QString, SkuMeta> meta;
    const QJsonValue skuItems = product.value(QLatin1String("skuList"));
    if (skuItems.isArray()) {
        const QJsonArray items = skuItems.toArray();
        const bool allObjects =
            std::all_of(items.begin(), items.end(), [](const QJsonValue &item) { return item.isObject(); });
        if (allObjects) {
            for (const QJsonValue &item : items) {
                const QJsonObject sku = item.toObject();
                const QString picture = CollectedImages::sourceFrom(sku.value(QLatin1String("image")));
                if (picture.isEmpty())
                    continue;
                meta.insert(picture,
                            SkuMeta(oneLine(textOf(sku.value(QLatin1String("name")))),
                                    oneLine(priceText(sku.value(QLatin1String("price"))))));
            }
        }
    }
    m_tools->sku()->takeCollected(CollectedImages::skuSources(product), std::move(meta));
    m_tools->detail()->takeCollected(detailPhotos);
    saveDraftToDisk();
    co_return downloaded.leftOutNote();
}
