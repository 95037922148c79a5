// Switching products of the product list.

#include "workbench/model/WorkbenchModel.h"

#include "core/Questions.h"
#include "workbench/text/WorkbenchText.h"

void WorkbenchModel::loadProduct(const ProductRow &clicked)
{
    // A copy: the announcements below may let a view change the list it came from.
    const ProductRow row = clicked;
    if (m_collecting)
        return;
    setProductListOpen(false);
    if (row.offerId == currentOfferId())
        return;
    // A row with no state kept is collected from its link (openProduct),
    // which needs the seller: nothing is asked or left before that is known.
    const bool collects = !m_landing->snapshots().contains(row.offerId) && !row.link.isEmpty();
    if (collects && !sessionClient())
        return;
    if (!mayLeaveUnlistedProduct(UnlistedProductGoes::ForARow))
        return;
    // A whole-set or detail-set run worked for the product being left: it
    // stops here, so the product opened next can be worked on at once.
    const QString stopped = stopSetRun();
    if (!currentOfferId().isEmpty())
        m_landing->snapshots().insert(currentOfferId(), m_product->capture());
    setCurrentOfferId(row.offerId);
    openProduct(row);
    if (!stopped.isEmpty())
        setToast(m_toast.isEmpty() ? stopped : m_toast + QStringLiteral(" · ") + stopped);
}

bool WorkbenchModel::mayLeaveUnlistedProduct(UnlistedProductGoes how)
{
    // A product of the list is kept under its id; one that is not (a pasted
    // link collected, photos uploaded with no product open) has no place to
    // be kept, and what was made for it would go without a word.
    if (!currentOfferId().isEmpty())
        return true;
    const qsizetype made = m_product->generated().size();
    if (made == 0 && m_product->photos().isEmpty())
        return true;
    const QString name = WorkbenchText::trimSpaces(m_product->productName());
    const QString product =
        QStringLiteral("「") + (name.isEmpty() ? QStringLiteral("商品") : name) + QStringLiteral("」不在选品表中，");
    Questions::Request question;
    question.cancelLabel = QStringLiteral("取消");
    if (how == UnlistedProductGoes::ForARow) {
        question.text = product + QStringLiteral("打开其他商品会丢弃它的素材和 ") + QString::number(made)
            + QStringLiteral(" 张主图，可先导出。");
        question.goOnLabel = QStringLiteral("继续打开");
    } else {
        // Its texts go too: the collected product's take their places.
        question.text = product + QStringLiteral("采集新商品会替换它的素材和文案")
            + (made == 0
                   ? QStringLiteral("。")
                   : QStringLiteral("，并丢弃它的 ") + QString::number(made) + QStringLiteral(" 张主图，可先导出。"));
        question.goOnLabel = QStringLiteral("继续采集");
    }
    return Questions::current().ask(question);
}

void WorkbenchModel::openProduct(const ProductRow &row)
{
    const auto found = m_landing->snapshots().constFind(row.offerId);
    if (found != m_landing->snapshots().constEnd()) {
        m_product->restore(*found);
        setToast(QStringLiteral("已切换到「") + (row.title.isEmpty() ? QStringLiteral("商品") : row.title)
                 + QStringLiteral("」"));
        saveDraftToDisk();
        return;
    }
    if (row.link.isEmpty()) {
        setToast(QStringLiteral("该商品没有链接，无法采集"));
        return;
    }
    m_mainImages->resetBatch();
    m_product->setUploaded({});
    collectURLAsync(row.link, CollectionInto::OpenRow);
}
