// Switching products of the product list, and what leaving or replacing the
// product open would drop.

#include "workbench/model/WorkbenchModel.h"
#include "workbench/runs/ImageRuns.h"

#include "core/Questions.h"
#include "workbench/text/WorkbenchText.h"

namespace {

// "2 张 SKU 白底图" from 2 and "SKU 白底图".
QString counted(qsizetype count, const QString &what)
{
    return QString::number(count) + QStringLiteral(" 张") + what;
}

// "a", "a和 b", "a、b和 c" of items that each start with their number, which
// stands a space apart from the word before it.
QString listed(const QStringList &items)
{
    if (items.size() <= 1)
        return items.value(0);
    return items.first(items.size() - 1).join(u'、') + QStringLiteral("和 ") + items.last();
}

// "丢弃 2 张 SKU 白底图" from "丢弃" and the items, a number a space apart
// from the word before it.
QString dropping(const QString &lead, const QStringList &items)
{
    const QString list = listed(items);
    return lead + (list.front().isDigit() ? QStringLiteral(" ") : QString()) + list;
}

// "并丢弃 2 张 SKU 白底图和 5 张详情图，可先导出。", or "并丢弃它的 3 张主图、…".
QString dropClause(const QStringList &items)
{
    return dropping(QStringLiteral("并丢弃"), items) + QStringLiteral("，可先导出。");
}

} // namespace

const QString WorkbenchModel::switchDuringCollectionText = QStringLiteral("正在采集商品，请稍候再切换商品");

void WorkbenchModel::loadProduct(const ProductRow &clicked)
{
    // A copy: the announcements below may let a view change the list it came from.
    const ProductRow row = clicked;
    // The product a collection is bringing in takes the place of the one
    // open: a row opened meanwhile would be replaced by it, or its kept state
    // overwritten. Refused in words, as the other presses of the page are.
    if (m_collecting) {
        setToast(switchDuringCollectionText);
        return;
    }
    setProductListOpen(false);
    if (row.offerId == currentOfferId())
        return;
    // A row with no state kept is collected from its link (openProduct),
    // which needs the seller: nothing is asked or left before that is known.
    const bool collects = !m_tools->landing().snapshots().contains(row.offerId) && !row.link.isEmpty();
    if (collects && !sessionClient())
        return;
    const QString leaving = currentOfferId();
    // A run that has its request ready while the question is up waits for
    // the answer, and then for the product to be left: it is sent only if
    // its result still has a place.
    const ImageRuns::ReplaceQuestion asking(*m_tools->runs());
    if (!mayReplaceOpenProduct(collects ? Replacing::ByACollectedRow : Replacing::ByARow, row.title))
        return;
    // The question box runs the event loop: what it asked about must still
    // be what is left.
    if (m_collecting) {
        setToast(switchDuringCollectionText);
        return;
    }
    if (currentOfferId() != leaving)
        return;
    // A whole-set or detail-set run worked for the product being left: it
    // stops here, so the product opened next can be worked on at once.
    const QString stopped = stopSetRun();
    if (!currentOfferId().isEmpty())
        m_tools->landing().snapshots().insert(currentOfferId(), m_tools->product()->capture());
    setCurrentOfferId(row.offerId);
    openProduct(row, leaving);
    if (!stopped.isEmpty())
        setToast(m_toast.isEmpty() ? stopped : m_toast + QStringLiteral(" · ") + stopped);
}

bool WorkbenchModel::mayReplaceOpenProduct(Replacing how, const QString &rowTitle)
{
    // A product of the list is kept under its id; one that is not (a pasted
    // link collected, photos uploaded with no product open) has no place to
    // be kept, and what was made for it, or is being made, would go without
    // a word.
    const bool unlisted = currentOfferId().isEmpty();
    const qsizetype mainMade = unlisted ? m_tools->product()->generated().size() : 0;
    const qsizetype mainOut = unlisted ? m_tools->mainImages()->imagesUnderWayForOpenProduct() : 0;
    const bool productGoes = unlisted && (mainMade > 0 || mainOut > 0 || !m_tools->product()->photos().isEmpty());
    // A collection empties the SKU white images and the detail results,
    // whichever product they were made for.
    const bool collects = how != Replacing::ByARow;
    const qsizetype skuMade = collects ? m_tools->sku()->skuGenerated().size() : 0;
    const qsizetype detailMade = collects ? m_tools->detail()->detailGen().size() : 0;
    const qsizetype skuOut = collects ? m_tools->sku()->whiteImagesUnderWay() : 0;
    const qsizetype detailOut = collects ? m_tools->detail()->imagesUnderWay() : 0;
    if (!productGoes && skuMade + detailMade + skuOut + detailOut == 0)
        return true;

    QStringList emptied;
    if (skuMade > 0)
        emptied << counted(skuMade, QStringLiteral(" SKU 白底图"));
    if (detailMade > 0)
        emptied << counted(detailMade, QStringLiteral("详情图"));
    QStringList beingMade;
    if (mainOut > 0)
        beingMade << counted(mainOut, QStringLiteral("主图"));
    if (skuOut > 0)
        beingMade << counted(skuOut, QStringLiteral(" SKU 白底图"));
    if (detailOut > 0)
        beingMade << counted(detailOut, QStringLiteral("详情图"));

    Questions::Request question;
    question.cancelLabel = QStringLiteral("取消");
    question.goOnLabel = how == Replacing::ByAPastedLink ? QStringLiteral("继续采集") : QStringLiteral("继续打开");
    if (productGoes) {
        const QString name = WorkbenchText::trimSpaces(m_tools->product()->productName());
        question.text = QStringLiteral("「") + (name.isEmpty() ? QStringLiteral("商品") : name)
            + QStringLiteral("」不在选品表中，");
        // Only what it holds is named: no "0 张主图", no photos it has none of.
        const bool photos = !m_tools->product()->photos().isEmpty();
        if (how != Replacing::ByAPastedLink) {
            QStringList own;
            if (photos)
                own << QStringLiteral("素材");
            if (mainMade > 0)
                own << counted(mainMade, QStringLiteral("主图"));
            if (!own.isEmpty()) {
                // Photos alone cannot be exported: the seller has them.
                question.text += dropping(QStringLiteral("打开其他商品会丢弃它的"), own)
                    + (!emptied.isEmpty() ? QStringLiteral("，") + dropClause(emptied)
                           : mainMade > 0 ? QStringLiteral("，可先导出。")
                                          : QStringLiteral("。"));
            } else if (!emptied.isEmpty()) {
                // Nothing of its own made yet, only being made (said below).
                question.text +=
                    dropping(QStringLiteral("打开其他商品会丢弃"), emptied) + QStringLiteral("，可先导出。");
            }
        } else {
            // Its texts go too: the collected product's take their places.
            if (mainMade > 0)
                emptied.prepend(QStringLiteral("它的 ") + counted(mainMade, QStringLiteral("主图")));
            question.text +=
                (photos ? QStringLiteral("采集新商品会替换它的素材和文案") : QStringLiteral("采集新商品会替换它的文案"))
                + (emptied.isEmpty() ? QStringLiteral("。") : QStringLiteral("，") + dropClause(emptied));
        }
    } else {
        // A row of the list is open (it keeps its own work), or nothing was
        // made: only what the collection empties goes.
        question.text = how == Replacing::ByAPastedLink ? QStringLiteral("采集新商品会替换 SKU 图和详情图")
                                                        : QStringLiteral("打开「")
                + (rowTitle.isEmpty() ? QStringLiteral("商品") : rowTitle) + QStringLiteral("」会采集新商品");
        question.text += emptied.isEmpty() ? QStringLiteral("。") : QStringLiteral("，") + dropClause(emptied);
    }
    // What is still being made is lost when it comes: said apart, as it
    // cannot be exported first.
    if (!beingMade.isEmpty())
        question.text += listed(beingMade) + QStringLiteral("正在生成，生成后也会丢弃。");
    return Questions::current().ask(question);
}

void WorkbenchModel::openProduct(const ProductRow &row, const QString &left)
{
    const auto found = m_tools->landing().snapshots().constFind(row.offerId);
    if (found != m_tools->landing().snapshots().constEnd()) {
        m_tools->product()->restore(*found);
        setToast(QStringLiteral("已切换到「") + (row.title.isEmpty() ? QStringLiteral("商品") : row.title)
                 + QStringLiteral("」"));
        saveDraftToDisk();
        return;
    }
    if (row.link.isEmpty()) {
        setToast(QStringLiteral("该商品没有链接，无法采集"));
        return;
    }
    {
        // Emptied as one: the page never shows the old photos beside the
        // main images already gone.
        const WorkbenchProduct::Batch batch(*m_tools->product());
        m_tools->mainImages()->resetBatch();
        m_tools->product()->setUploaded({});
    }
    collectURLAsync(row.link, CollectionInto::OpenRow, left);
}

void WorkbenchModel::returnToLeftProduct(const QString &offerId)
{
    const auto found = m_tools->landing().snapshots().constFind(offerId);
    if (!offerId.isEmpty() && found != m_tools->landing().snapshots().constEnd())
        m_tools->product()->restore(*found);
    setCurrentOfferId(offerId);
    saveDraftToDisk();
}
