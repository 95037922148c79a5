/*
 * Gathers what the tools send about the open product: the prompt's variable map, the reference
 * photos and the payload of an image request. Shop and product are held by reference and the
 * main-image settings come through a callback, so each call reads them as they stand at that
 * moment. checkedReferenceImages joins the parts: it takes the list from referenceImages, has
 * checkWhole test it, and compares it with the current selection before returning it.
 */
#include "workbench/runs/PromptContext.h"

#include "workbench/pictures/PhotoCheck.h"
#include "workbench/product/WorkbenchProduct.h"
#include "workbench/product/ShopSettings.h"

#include <QVariantList>

// Shop and product must outlive this object. mainSettings must hold a callable, since it is called
// without a test for an empty function.
PromptContext::PromptContext(const ShopSettings &shop, const WorkbenchProduct &product,
                             std::function<MainImageSettings()> mainSettings)
    : m_shop(shop)
    , m_product(product)
    , m_mainSettings(std::move(mainSettings))
{
}

QVariantMap PromptContext::buildCtxRaw(const PromptRequest &request) const
{
    const QStringList sellingPoints = m_product.points();
    const QString empty;

    // Without a proof text the selling points stand in for it: "A" and "B" give "A · B", and no
    // points give an empty text. The fields with no source here stay in the map as empty texts.
    const QVariantMap breakdown{
        {QStringLiteral("productName"), m_product.productName()},
        {QStringLiteral("proof"),
         m_product.proof().isEmpty() ? sellingPoints.join(QStringLiteral(" · ")) : m_product.proof()},
        {QStringLiteral("productLook"), empty},
        {QStringLiteral("audience"), empty},
        {QStringLiteral("pain"), empty},
        {QStringLiteral("scene"), empty},
        {QStringLiteral("tone"), empty},
        {QStringLiteral("constraint"), empty},
    };

    // The points go out in two shapes: here as maps with a "text" key, and below under copyPoints
    // as the plain list.
    QVariantList pointItems;
    pointItems.reserve(sellingPoints.size());
    for (const QString &point : sellingPoints)
        pointItems << QVariantMap{{QStringLiteral("text"), point}};
    const QVariantMap copy{
        {QStringLiteral("productTitle"), m_product.productName()},
        {QStringLiteral("title"), m_product.title()},
        {QStringLiteral("subtitle"), m_product.subtitle()},
        {QStringLiteral("points"), pointItems},
        {QStringLiteral("core"), empty},
        {QStringLiteral("bottomBar"), empty},
        {QStringLiteral("smallTag"), empty},
    };

    // The main-image tool's reference settings go with every tool's prompt.
    const MainImageSettings main = m_mainSettings();
    // Refers into the local copy `main`, not the tool's live settings, so it stays valid until the
    // map is built.
    const KeepOption &keep = main.keep;
    // "custom" comes from the request; the customPrompt in the main-image settings is not copied
    // here.
    return QVariantMap{
        {QStringLiteral("breakdown"), breakdown},
        {QStringLiteral("copy"), copy},
        {QStringLiteral("categoryKey"), m_product.category()},
        {QStringLiteral("platformKey"), m_shop.platform()},
        {QStringLiteral("compKey"), m_shop.comp()},
        {QStringLiteral("mainRatio"), request.ratio},
        {QStringLiteral("copyPoints"), sellingPoints},
        {QStringLiteral("copyTitle"), m_product.title()},
        {QStringLiteral("copySubtitle"), m_product.subtitle()},
        {QStringLiteral("custom"), request.custom},
        {QStringLiteral("refStrength"), main.refStrength},
        {QStringLiteral("keep"), QVariantMap{{QStringLiteral("prompt"), keep.prompt}, {QStringLiteral("en"), keep.en}}},
        {QStringLiteral("isSellingPointShot"), request.shotKey == QLatin1String("selling")},
        {QStringLiteral("shotKey"), request.shotKey},
        {QStringLiteral("shopPresetKey"), m_shop.shopPreset()},
        {QStringLiteral("linkGroupKey"), m_product.linkGroup()},
        {QStringLiteral("hasStyleAnchor"), request.hasAnchor},
        {QStringLiteral("shotSub"), request.shotSub},
        {QStringLiteral("refName"), request.refName},
        {QStringLiteral("withText"), request.withText},
        {QStringLiteral("tkUGC"), main.tkUGC},
    };
}

QStringList PromptContext::referenceImages() const
{
    const QList<ImageSource> &photos = m_product.photos();
    // An index out of range falls back to the first photo: with 3 photos, both -1 and 3 give photo
    // 0.
    if (m_product.refIndex() >= 0 && m_product.refIndex() < photos.size())
        return {photos.at(m_product.refIndex()).toString()};
    if (!photos.isEmpty())
        return {photos.constFirst().toString()};
    return {};
}

QCoro::Task<PromptContext::CheckedReferences> PromptContext::checkedReferenceImages(RunGuard guard) const
{
    using Check = CheckedReferences::Check;
    QStringList refs = referenceImages();
    // Checked again while the seller picks other photos meanwhile (a photo
    // checked before is only looked up).
    for (;;) {
        auto checking = checkWhole(refs, guard);
        const Check check = co_await std::move(checking);
        // Tested before the product is read again below, because m_product may be gone along with
        // the page.
        if (check == Check::Gone)
            co_return CheckedReferences{Check::Gone, {}};
        if (check == Check::Broken)
            co_return CheckedReferences{Check::Broken, refs};
        // The tools (and this context with them) live while the page does.
        const QStringList now = referenceImages();
        // Equal lists mean the photos just checked are still the selected ones. Otherwise the loop
        // checks the new choice, as many rounds as the selection keeps changing. With no photos,
        // the first round ends as Whole with an empty list.
        if (now == refs)
            co_return CheckedReferences{Check::Whole, refs};
        refs = now;
    }
}

// The list is taken by value so that the coroutine owns it across its suspensions, whatever the
// caller does with its own.
QCoro::Task<PromptContext::CheckedReferences::Check> PromptContext::checkWhole(QStringList photos, RunGuard guard)
{
    using Check = CheckedReferences::Check;
    for (const QString &photo : std::as_const(photos)) {
        auto checking = PhotoCheck::aside(photo);
        const PhotoCheck::Verdict verdict = co_await std::move(checking);
        // Looked at before the verdict, so a page that went during the check gives Gone even when
        // the photo is broken.
        if (!guard.alive())
            co_return Check::Gone;
        // A picture too large to use (a draft of an earlier version may
        // hold one) is sent no more than a broken one.
        if (verdict == PhotoCheck::Verdict::Broken || verdict == PhotoCheck::Verdict::TooLarge)
            co_return Check::Broken;
    }
    co_return Check::Whole;
}

QString PromptContext::unreadableReferenceText(const QString &notMade)
{
    return QStringLiteral("参考图无法读取（文件不完整或已损坏），") + notMade
        + QStringLiteral("未生成，请换一张图片再试");
}

QString PromptContext::referenceName() const
{
    // Index 2 of 5 photos reads "参考图3". An index out of range gets the general name, though
    // referenceImages then still sends the first photo if there is one.
    if (m_product.refIndex() >= 0 && m_product.refIndex() < m_product.photos().size())
        return QStringLiteral("参考图") + QString::number(m_product.refIndex() + 1);
    return QStringLiteral("上传产品图");
}

ImagePayload PromptContext::imagePayload(const ImageRequest &request) const
{
    // The reference strength the seller set with the main images goes with every image.
    return {request, m_mainSettings().refStrength, m_shop.platform(), m_product.category(), m_product.productName()};
}
