// Detail-page planning: the plan prompt, the plan requests and the module briefs.

#include "workbench/detail/DetailTool.h"

#include "service/Outcome.h"
#include "workbench/account/WorkbenchAccount.h"
#include "workbench/product/WorkbenchProduct.h"
#include "workbench/runs/JsonReply.h"
#include "workbench/runs/RunServices.h"
#include "workbench/product/ShopSettings.h"
#include "workbench/text/WorkbenchText.h"

#include <QPointer>

namespace {

// Text made only of spaces counts as blank, so a module line of spaces is dropped from a reply and
// never sent as a brief.
bool isBlank(const QString &text)
{
    return WorkbenchText::trimSpaces(text).isEmpty();
}

// The keys under "modules" are the ones moduleBrief looks up, so a key renamed in one place must
// be renamed in the other. parsePlanModules reads only "modules"; the subject and style in the
// reply go unused there.
const QString &planReplyTemplate()
{
    static const QString text = QString::fromUtf8(
        R"json({"subject":"商品主体一句话","style":"视觉风格一句话","modules":{"detailHero":"首屏海报画面要点一句话","detailSelling":"卖点图画面要点(点名2-4个具体卖点)","detailMaterial":"材质图画面要点(点名材质)","detailScene":"场景图画面要点(点名1-2个具体场景)","detailSize":"尺寸图画面要点"}})json");
    return text;
}

}

// Keeps the entries of "modules" that are non-blank strings and skips the others, without checking
// their keys: {"detailHero":"A","detailScene":3,"detailSize":" "} gives a plan of detailHero
// alone. A partial plan is therefore a success.
std::optional<QMap<QString, QString>> DetailTool::parsePlanModules(const QString &text)
{
    const std::optional<QJsonObject> reply = JsonReply::parseObject(text);
    if (!reply)
        return std::nullopt;
    const QJsonValue modules = reply->value(QLatin1String("modules"));
    if (!modules.isObject())
        return std::nullopt;
    QMap<QString, QString> plan;
    const QJsonObject object = modules.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.value().isString() && !isBlank(it.value().toString()))
            plan.insert(it.key(), it.value().toString());
    }
    // A plan without one usable line counts as a failure, so planDetail keeps the lines it has
    // instead of replacing them with nothing.
    if (plan.isEmpty())
        return std::nullopt;
    return plan;
}

QString DetailTool::detailBrief(const QString &key) const
{
    return moduleBrief(m_detailPlan, key);
}

// The plan is a parameter because a set run may pass its own lines instead of m_detailPlan. A
// non-blank line wins and is returned untrimmed; otherwise the key picks a fixed sentence, and an
// unknown key gives an empty text.
QString DetailTool::moduleBrief(const QMap<QString, QString> &plan, const QString &key) const
{
    const auto entry = plan.constFind(key);
    if (entry != plan.constEnd() && !isBlank(*entry))
        return *entry;
    // Only the hero and selling sentences use this: the points joined, or the proof when there are
    // none.
    QString basis = m_product.points().join(QStringLiteral("、"));
    if (basis.isEmpty())
        basis = m_product.proof();
    if (key == QLatin1String("detailHero"))
        return QStringLiteral("突出商品整体形象与核心价值：") + basis;
    if (key == QLatin1String("detailSelling"))
        return QStringLiteral("可视化核心卖点：") + basis;
    if (key == QLatin1String("detailMaterial"))
        return QStringLiteral("特写商品材质与工艺细节，传达品质感");
    if (key == QLatin1String("detailScene"))
        return QStringLiteral("展示真实使用画面，有生活气息");
    if (key == QLatin1String("detailSize"))
        return QStringLiteral("规整平铺展示，便于后期标注尺寸");
    return {};
}

QString DetailTool::detailPlanPrompt(bool forSetRun) const
{
    QStringList lines;
    lines
        << (forSetRun
                ? QStringLiteral(
                    "你是资深淘宝详情页策划。根据商品信息完成规划，只返回 JSON（不要任何解释、不要 markdown 代码块）：")
                : QStringLiteral(
                    "你是资深淘宝详情页策划。根据商品信息完成规划，只返回 JSON（不要解释、不要 markdown 代码块）："));
    lines << planReplyTemplate();
    lines << (forSetRun
                  ? QStringLiteral(
                      "要求：要点具体到这个商品，不要空话；商品外观/颜色/材质以参考图为准，不要在要点里改动它们。")
                  : QStringLiteral(
                      "要求：要点具体到这个商品、不要空话；商品外观/颜色/材质以参考图为准，不要在要点里改动它们。"));
    lines << QStringLiteral("商品：") + (m_product.title().isEmpty() ? m_product.productName() : m_product.title());
    const QStringList all = m_product.points();
    // A set run names at most the first four points: of six it sends four, of two both. The proof
    // stands in when there are none.
    const QStringList used = forSetRun ? all.mid(0, 4) : all;
    lines << QStringLiteral("卖点：") + (used.isEmpty() ? m_product.proof() : used.join(QStringLiteral("、")));
    if (forSetRun && m_shop.shopPreset() == QLatin1String("lunebo"))
        lines << QStringLiteral("店铺视觉预设（风格必须贴合）：低饱和浅色、干净柔和、有家庭感，不做促销堆字。");
    return lines.join(QLatin1Char('\n'));
}

void DetailTool::planDetail()
{
    if (m_detailPlanBusy)
        return;
    // Nothing while an image run is under way; says why when a collection is
    // out (the plan would name the product being replaced) or nobody is signed in.
    const std::optional<BackendClient> client = m_services.textRunClient();
    if (!client)
        return;
    // Set before the coroutine starts, so a second press returns at the check above; runPlanDetail
    // clears it on every path where the tool still exists.
    setDetailPlanBusy(true);
    emit toast(QStringLiteral("AI 正在规划详情页…"));
    // Prompt and product are both taken here, before any wait, so they describe the same product
    // even if another is opened before the reply.
    m_services.account().reloadAfter(runPlanDetail(detailPlanPrompt(false), *client, m_planFrom.openProduct()));
}

QCoro::Task<> DetailTool::runPlanDetail(QString prompt, BackendClient client, PictureOrigin::Product madeFor)
{
    // The tool is the page's child: alive while the page is.
    const QPointer<DetailTool> self(this);
    // The till, passed at the press: nothing is awaited before the send.
    if (!m_services.mayStillSend(true)) {
        setDetailPlanBusy(false);
        emit toast(m_services.notSentText(QStringLiteral("详情页规划")));
        co_return;
    }
    const Outcome<QString> reply = co_await settle(client.aiText(std::move(prompt)));
    // The tool may have been destroyed during the wait, so no member is touched before this check.
    if (!self)
        co_return;
    setDetailPlanBusy(false);
    // The plan lands whatever product is open now (switching and collecting
    // leave it as it is), as the plan of the product it was asked for.
    if (!reply.value) {
        emit toast(reply.failureText(QStringLiteral("规划失败")));
        co_return;
    }
    if (std::optional<QMap<QString, QString>> plan = parsePlanModules(*reply.value)) {
        setDetailPlan(std::move(*plan), madeFor);
        emit toast(QStringLiteral("规划完成 · 可逐条修改再一键生成"));
    } else {
        emit toast(QStringLiteral("规划失败，请稍后重试"));
    }
}

// Returns an empty map when the request or the parsing fails; runDetailSet then goes on, and
// modules without a line get moduleBrief's fixed sentences. No field of the tool is read after the
// wait, so the caller checks whether it is still alive.
QCoro::Task<QMap<QString, QString>> DetailTool::planDetailPage(BackendClient client)
{
    const Outcome<QString> reply = co_await settle(client.aiText(detailPlanPrompt(true)));
    if (!reply.value)
        co_return {};
    co_return parsePlanModules(*reply.value).value_or(QMap<QString, QString>());
}
