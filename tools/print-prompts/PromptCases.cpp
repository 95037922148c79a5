/*
 * Lists the combinations of product, platform, ratio, switches and image that prompts are built
 * for, and turns one of them into the context map of its prompt. all() crosses the fixed lists
 * with the images collected from the tools. context() then loads one case into a WorkbenchModel
 * and asks the model's prompts for the map, so it changes the model it is given. A case names its
 * product by key, which context() looks up in products().
 */
#include "PromptCases.h"

#include "workbench/mainimages/MainImageTool.h"
#include "workbench/model/WorkbenchModel.h"

#include <algorithm>

namespace {

const QStringList platforms{QStringLiteral("taobao"), QStringLiteral("pdd"), QStringLiteral("douyin"),
                            QStringLiteral("tiktok"), QStringLiteral("amazon")};
// The position in this list also picks the text position from compositions below, so reordering or
// inserting a ratio changes which pairs are covered.
const QStringList ratios{QStringLiteral("1:1"), QStringLiteral("3:4"), QStringLiteral("4:3"), QStringLiteral("9:16"),
                         QStringLiteral("16:9")};
// Where the text block goes; each ratio takes another one, so every shot meets each.
const QStringList compositions{QStringLiteral("top"), QStringLiteral("bottom"), QStringLiteral("left"),
                               QStringLiteral("right"), QStringLiteral("center")};

// What one image adds to a case. For detail modules sub holds the title, for poster styles the
// name.
struct ImageRow
{
    PromptCase::Image image;
    QString key;
    QString sub;
};

// Each distinct shot of the three sets, then the detail modules, the poster
// styles and the SKU image.
QList<ImageRow> images()
{
    QList<ImageRow> rows;
    // Pointers avoid copying the lists; they hold because the three functions return references.
    for (const QList<Shot> *set :
         {&MainImageTool::defaultShots(), &MainImageTool::domesticShots(), &MainImageTool::tiktokShots()}) {
        for (const Shot &shot : *set) {
            // Both key and sub must match: a shot with a known key but another sub is kept. Only
            // main shots are in rows at this point, so the image kind need not be compared.
            const bool seen = std::any_of(rows.cbegin(), rows.cend(), [&](const ImageRow &row) {
                return row.key == shot.key && row.sub == shot.sub;
            });
            if (!seen)
                rows.append({PromptCase::Image::MainShot, shot.key, shot.sub});
        }
    }
    for (const DetailModule &module : DetailTool::detailModules())
        rows.append({PromptCase::Image::DetailModule, module.key, module.title});
    for (const PosterStyle &style : PosterTool::posterStyles())
        rows.append({PromptCase::Image::Poster, style.key, style.name});
    // Key and sub repeat the values context() sets for a SKU request; change both together, or the
    // label will not fit the prompt.
    rows.append({PromptCase::Image::Sku, QStringLiteral("white"), QStringLiteral("白底SKU图")});
    return rows;
}

}

// Gives for example "taobao · 1:1 · text · preset · white 白底SKU图 · playpen". The anchor and UGC
// parts appear only when set, and posters get a prefix that tells them from other images with the
// same key.
QString PromptCase::label() const
{
    const QString kind = image == Image::Poster ? QStringLiteral("poster ") : QString();
    QStringList parts{platform, ratio, withText ? QStringLiteral("text") : QStringLiteral("no text"),
                      preset ? QStringLiteral("preset") : QStringLiteral("no preset")};
    if (anchor)
        parts << QStringLiteral("anchor");
    if (ugc)
        parts << QStringLiteral("UGC");
    parts << kind + key + u' ' + sub << product;
    return parts.join(QStringLiteral(" · "));
}

namespace PromptCases {

// Kept in a static list so that the returned reference and iterators into it stay valid. Keys must
// be unique, as context() takes the first match. The entries go from sparse to full: bare has
// nothing beyond its first two strings, long fills all eight and includes emoji, which take more
// than one UTF-16 unit each.
const QList<PromptProduct> &products()
{
    static const QList<PromptProduct> list{
        {QStringLiteral("playpen"), QStringLiteral("宝宝游戏围栏 婴儿爬行护栏"), QStringLiteral("宝宝专属活动区"),
         QStringLiteral("宽敞空间 安心陪伴"), QStringLiteral("透气网布\n加固连接\n可视陪伴"), QString(),
         QStringLiteral("baby"), QString()},
        {QStringLiteral("english"), QStringLiteral("Baby Playpen Foldable Play Yard"),
         QStringLiteral("Safe Play Space"), QStringLiteral("Room to roam"),
         QStringLiteral("Breathable mesh\nReinforced joints\nSee-through sides"), QString(), QStringLiteral("baby"),
         QString()},
        {QStringLiteral("bare"), QStringLiteral("神秘礼盒"), QString(), QString(), QString(), QString(), QString(),
         QString()},
        {QStringLiteral("long"),
         QStringLiteral("【包邮】2024新款不锈钢炒锅家用不粘锅（加厚款）多功能厨房煎炒一体锅具👍"
                        "🏽"),
         QStringLiteral("不锈钢炒锅，家用不粘锅加厚款少油烟🔥超耐用"),
         QStringLiteral("加厚复合底 受热均匀 少油烟 不挑灶具 燃气电磁炉通用"),
         QStringLiteral("三层复合钢 导热快\n不粘涂层 少油健康 清洗方便 一擦即净 告别油污\n人体工学防烫手柄"),
         QStringLiteral("口径 32cm · 深 9.5cm · 重 1.6kg"), QStringLiteral("kitchen"),
         QStringLiteral("台面上加一束白色小花，画面更温馨")},
    };
    return list;
}

// Each image row yields 960 cases: 4 products × 5 ratios × 8 settings of text, preset and anchor ×
// 6, the 6 being one for each of four platforms and two for tiktok. A new value in any list
// multiplies the total.
QList<PromptCase> all()
{
    QList<PromptCase> cases;
    const QList<ImageRow> rows = images();
    for (const PromptProduct &product : products()) {
        for (const QString &platform : platforms) {
            for (const QString &ratio : ratios) {
                for (const bool withText : {true, false}) {
                    for (const bool preset : {true, false}) {
                        for (const bool anchor : {false, true}) {
                            for (const bool ugc : {false, true}) {
                                // UGC is crossed in for tiktok alone; the other platforms get just
                                // the cases without it.
                                if (ugc && platform != QLatin1String("tiktok"))
                                    continue;
                                for (const ImageRow &row : rows) {
                                    // Filled by position, with four flags in a row: swapping two
                                    // of them would still compile.
                                    cases.append({row.image, row.key, row.sub, platform, ratio, withText, preset,
                                                  anchor, ugc, product.key});
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    return cases;
}

// The model can be reused from case to case, because the product texts and settings are written on
// each call, empty ones included, and so replace those of the case before.
QVariantMap context(WorkbenchModel &model, const PromptCase &c)
{
    const auto product = std::find_if(products().cbegin(), products().cend(),
                                      [&](const PromptProduct &p) { return p.key == c.product; });
    // With an unknown product key the model keeps the product texts it already had. Cases from
    // all() always find theirs.
    if (product != products().cend()) {
        model.product()->setProductName(product->productName);
        model.product()->setTitle(product->title);
        model.product()->setSubtitle(product->subtitle);
        model.product()->setPointsText(product->pointsText);
        model.product()->setProof(product->proof);
        model.product()->setCategory(product->category);
        model.mainImages()->setCustomPrompt(product->extra);
    }
    model.setPlatform(c.platform);
    model.setShopPreset(c.preset ? QStringLiteral("lunebo") : QString());
    model.mainImages()->setTkUGC(c.ugc);
    // The ratio 4:3 has index 2 and gives left. A ratio not in the list has index -1, for which
    // value() falls back to top.
    model.setComp(compositions.value(ratios.indexOf(c.ratio), compositions.first()));

    PromptRequest request{.shotKey = c.key,
                          .shotSub = c.sub,
                          .withText = c.withText,
                          .hasAnchor = c.anchor,
                          .ratio = c.ratio,
                          .refName = QStringLiteral("参考图1")};
    switch (c.image) {
    case PromptCase::Image::MainShot:
        // This is the product's extra text, stored in the model above; only the long product has
        // one.
        request.custom = model.mainImages()->customPrompt();
        return model.prompts().buildCtxRaw(request);
    case PromptCase::Image::DetailModule:
        request.custom = model.detail()->detailBrief(c.key);
        return model.prompts().buildCtxRaw(request);
    case PromptCase::Image::Poster:
        // The style key goes into the model and not into the request, whose shotKey is emptied. It
        // is set before posterCustomText() is read, so the text is taken with this style in place.
        model.poster()->setPosterStyle(c.key);
        request.shotKey = QString();
        request.shotSub = QStringLiteral("活动海报");
        request.custom = model.poster()->posterCustomText();
        return model.prompts().buildCtxRaw(request);
    case PromptCase::Image::Sku:
        // The custom text is left unset for SKU images, even when the product has an extra wish.
        request.shotKey = QStringLiteral("white");
        request.shotSub = QStringLiteral("白底SKU图");
        request.refName = QStringLiteral("SKU规格图");
        return model.prompts().buildCtxRaw(request);
    }
    // Reached only if the image is none of the four kinds above. With no default case, compilers
    // can warn when a new kind is not handled.
    return {};
}

}
