#include "workbench/copy/CopyTool.h"

#include "core/DesktopServices.h"
#include "core/FileDialogs.h"
#include "service/Outcome.h"
#include "workbench/account/WorkbenchAccount.h"
#include "workbench/pictures/ExportFiles.h"
#include "workbench/product/WorkbenchProduct.h"
#include "workbench/text/WorkbenchText.h"
#include "workbench/runs/JsonReply.h"
#include "workbench/runs/RunGuard.h"
#include "workbench/runs/RunLanding.h"
#include "workbench/runs/RunServices.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QPointer>
#include <qcorotask.h>

namespace {

// The text of a reply member trimmed of spaces (line breaks stay); empty when
// the member is no text.
QString trimmedText(const QJsonValue &value)
{
    return value.isString() ? WorkbenchText::trimSpaces(value.toString()) : QString();
}

// The product texts a Chinese copy reply gives; what it lacks (or gives empty) stays.
struct CopyTexts
{
    std::optional<QString> productName;
    std::optional<QString> title;
    std::optional<QString> subtitle;
    std::optional<QString> pointsText;
};

CopyTexts copyTextsOf(const QJsonObject &reply)
{
    CopyTexts texts;
    const auto text = [&reply](const char *key) -> std::optional<QString> {
        const QString value = trimmedText(reply.value(QLatin1String(key)));
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    };
    texts.productName = text("searchTitle");
    texts.title = text("mainTitle");
    texts.subtitle = text("subtitle");
    const QJsonValue pointList = reply.value(QLatin1String("points"));
    if (pointList.isArray()) {
        QStringList kept;
        for (const QJsonValue &item : pointList.toArray()) {
            const QString point = trimmedText(item);
            if (!point.isEmpty())
                kept.append(point);
        }
        if (!kept.isEmpty())
            texts.pointsText = kept.mid(0, 5).join(u'\n');
    }
    return texts;
}

}

CopyTool::CopyTool(RunServices &services, RunLanding &landing, WorkbenchProduct &product, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_landing(landing)
    , m_product(product)
{
    connect(this, &CopyTool::copyEnTextChanged, this, &CopyTool::copyEnFromChanged);
}

void CopyTool::setCopyBusy(bool value)
{
    m_copyBusy = value;
    emit copyBusyChanged();
}

void CopyTool::setCopyEnBusy(bool value)
{
    m_copyEnBusy = value;
    emit copyEnBusyChanged();
}

void CopyTool::setCopyEnText(QString value, const PictureOrigin::Product &writtenFor)
{
    m_enFrom.take(writtenFor);
    m_copyEnText = std::move(value);
    emit copyEnTextChanged();
}

void CopyTool::setOpenProduct(const QString &offerId, const QString &name)
{
    m_enFrom.setOpenProduct({offerId, m_landing.collectionsInto(offerId), name});
    emit copyEnFromChanged();
}

QString CopyTool::copyPrompt() const
{
    const QStringList known = m_product.points();
    return QStringList{
        QStringLiteral("你是资深电商文案（淘宝/天猫/拼多多/抖店/TikTok）。根据商品生成文案，只返回 "
                       "JSON（不要任何解释、不要 markdown 代码块）："),
        QStringLiteral(
            R"({"searchTitle":"搜索标题不超过30字，含核心词与卖点","mainTitle":"主图卖点短标题不超过10字","subtitle":"副标题不超过16字","points":["卖点1","卖点2","卖点3","卖点4"]})"),
        QStringLiteral("要求：具体到本商品、有购买理由；不要夸大功效或绝对化用词（如100%、绝对、医用级）。"),
        QStringLiteral("商品：") + m_product.productName(),
        QStringLiteral("已知卖点：") + (known.isEmpty() ? m_product.proof() : known.join(u'、')),
    }
        .join(u'\n');
}

QString CopyTool::copyEnPrompt() const
{
    const QStringList known = m_product.points();
    return QStringList{
        QStringLiteral("You are a TikTok Shop copywriter. Write English listing copy for the product below. Return "
                       "JSON only (no markdown, no explanation):"),
        QStringLiteral(
            R"({"title":"main title, Title Case, <=8 words","subtitle":"one benefit line, <=12 words","bullets":["benefit 1","benefit 2","benefit 3"]})"),
        QStringLiteral("Rules: benefit-led, natural American English, Title Case for the title; no fake claims, no "
                       "percentages, no medical/certification claims, no ALL-CAPS."),
        QStringLiteral("Product: ") + m_product.productName(),
        QStringLiteral("Known selling points: ")
            + (known.isEmpty() ? m_product.proof() : known.join(QStringLiteral(", "))),
    }
        .join(u'\n');
}

void CopyTool::generateCopy()
{
    startCopy(false);
}

void CopyTool::generateCopyEn()
{
    startCopy(true);
}

// The Chinese and the English copy have busy flags of their own; neither
// starts while an image is being generated or a collection is out (the
// text runs' check says why).
void CopyTool::startCopy(bool english)
{
    if (english ? m_copyEnBusy : m_copyBusy)
        return;
    const std::optional<BackendClient> client = m_services.textRunClient();
    if (!client)
        return;
    if (english) {
        setCopyEnBusy(true);
        emit toast(QStringLiteral("AI 正在生成英文文案…"));
    } else {
        setCopyBusy(true);
        emit toast(QStringLiteral("AI 正在生成标题卖点…"));
    }
    m_services.account().reloadAfter(runCopy(english, english ? copyEnPrompt() : copyPrompt(), *client));
}

QCoro::Task<> CopyTool::runCopy(bool english, QString prompt, BackendClient client)
{
    const RunGuard guard(m_landing);
    // The English prompt names the open product: the copy is that product's.
    const PictureOrigin::Product writtenFor = m_enFrom.openProduct();
    // The product's name as the copy was asked for, for a toast that names it
    // once the product is gone.
    const QString productName = m_product.productName();
    // The till, passed at the press: nothing is awaited before the send.
    // The Chinese copy is its product's texts, the English copy no product's.
    if (!m_services.mayStillSend(english || guard.productPlaced())) {
        english ? setCopyEnBusy(false) : setCopyBusy(false);
        emit toast(m_services.notSentText(english ? QStringLiteral("英文文案") : QStringLiteral("标题卖点")));
        co_return;
    }
    const Outcome<QString> outcome = co_await settle(client.aiText(std::move(prompt)));
    // The tool is the page's child: alive while the page is.
    if (!guard.alive())
        co_return;
    english ? setCopyEnBusy(false) : setCopyBusy(false);
    // The English copy belongs to no product: it lands whatever product is
    // open. The Chinese copy is the texts of the product it was written for:
    // on screen while that product is open, else in the state kept for it;
    // nowhere once a collection has replaced that product. A failure is told
    // only on screen.
    const bool shown = english || (guard.productKept() && guard.productOpen());
    if (!outcome.value) {
        if (shown)
            emit toast(outcome.failureText(QStringLiteral("生成失败，请稍后重试")));
        co_return;
    }
    const std::optional<QJsonObject> reply = JsonReply::parseObject(*outcome.value);
    if (!reply) {
        if (shown)
            emit toast(QStringLiteral("生成失败，请重试"));
        co_return;
    }
    if (english) {
        applyCopyEn(*reply, writtenFor);
        co_return;
    }
    // A reply from which no text can be taken changes nothing: it is a
    // failed generation, not a success to save.
    const CopyTexts texts = copyTextsOf(*reply);
    if (!texts.productName && !texts.title && !texts.subtitle && !texts.pointsText) {
        if (shown)
            emit toast(QStringLiteral("生成失败，请重试"));
        co_return;
    }
    if (shown) {
        applyCopy(*reply);
        co_return;
    }
    WorkbenchSnapshot *const kept = guard.productKept() ? m_landing.storedSnapshot(guard.offerId()) : nullptr;
    if (!kept) {
        // Written for a product that has no place the seller can reach: not
        // dropped without a word.
        emit toast(QStringLiteral("标题卖点已生成，但") + guard.goneText(productName) + QStringLiteral("，未保留"));
        co_return;
    }
    kept->productName = texts.productName.value_or(kept->productName);
    kept->title = texts.title.value_or(kept->title);
    kept->subtitle = texts.subtitle.value_or(kept->subtitle);
    kept->pointsText = texts.pointsText.value_or(kept->pointsText);
    emit toast(QStringLiteral("标题卖点已生成，已存回「") + m_landing.productTitleOf(guard.offerId())
               + QStringLiteral("」"));
    emit draftChanged();
}

void CopyTool::applyCopy(const QJsonObject &reply)
{
    const CopyTexts texts = copyTextsOf(reply);
    if (texts.productName)
        m_product.setProductName(*texts.productName);
    if (texts.title)
        m_product.setTitle(*texts.title);
    if (texts.subtitle)
        m_product.setSubtitle(*texts.subtitle);
    if (texts.pointsText)
        m_product.setPointsText(*texts.pointsText);
    emit toast(QStringLiteral("标题卖点已生成，可继续编辑"));
    emit draftChanged();
}

void CopyTool::applyCopyEn(const QJsonObject &reply, const PictureOrigin::Product &writtenFor)
{
    QStringList lines;
    for (const QLatin1String key : {QLatin1String("title"), QLatin1String("subtitle")}) {
        const QJsonValue value = reply.value(key);
        if (value.isString() && !value.toString().isEmpty())
            lines.append(value.toString());
    }
    const QJsonValue bullets = reply.value(QLatin1String("bullets"));
    if (bullets.isArray()) {
        for (const QJsonValue &item : bullets.toArray()) {
            if (item.isString() && !item.toString().isEmpty())
                lines.append(QStringLiteral("• ") + item.toString());
        }
    }
    if (lines.isEmpty()) {
        emit toast(QStringLiteral("生成失败，请重试"));
        return;
    }
    setCopyEnText(lines.join(u'\n'), writtenFor);
    emit toast(QStringLiteral("英文文案已生成，可复制到 TikTok Listing"));
}

void CopyTool::copyEnToClipboard()
{
    if (m_copyEnText.isEmpty())
        return;
    DesktopServices::current().copyText(m_copyEnText);
    emit toast(QStringLiteral("英文文案已复制"));
}

QString CopyTool::copyDocText() const
{
    QStringList lines{
        QStringLiteral("【搜索标题】"),     m_product.productName(), QString(),
        QStringLiteral("【主图卖点标题】"), m_product.title(),       QString(),
        QStringLiteral("【副标题】"),       m_product.subtitle(),    QString(),
        QStringLiteral("【卖点】"),
    };
    for (const QString &point : m_product.points())
        lines.append(QStringLiteral("· ") + point);
    if (!m_product.proof().isEmpty())
        lines << QString() << QStringLiteral("【信任背书】") << m_product.proof();
    if (!m_copyEnText.isEmpty() && copyEnFrom().isEmpty())
        lines << QString() << QStringLiteral("【跨境英文文案】") << m_copyEnText;
    return lines.join(u'\n');
}

QString CopyTool::englishProductLine() const
{
    const QString name =
        WorkbenchText::trimSpaces(TextRules::withoutControls(m_enFrom.name(), TextRules::LineBreaks::Space));
    QString line = QStringLiteral("商品：") + (name.isEmpty() ? QStringLiteral("商品") : name);
    if (!m_enFrom.offerId().isEmpty())
        line += QStringLiteral("（产品ID：") + m_enFrom.offerId() + QStringLiteral("）");
    return line;
}

namespace {

// An English copy written for another product than the one whose document is
// exported: its own file, named after its product, beside the document.
struct EnglishElsewhere
{
    QString note; // "来自「…」"
    QString productName;
    QByteArray document;
};

// The document written on a worker, then the English copy of another product
// beside it, then told from the main thread.
QCoro::Task<> writeCopyDoc(QPointer<CopyTool> tool, QString path, QByteArray document,
                           std::optional<EnglishElsewhere> english)
{
    // The English copy's file is named now, and claimed with the document:
    // nothing there or being written is replaced.
    QString englishPath;
    if (english) {
        const QString folder = QFileInfo(path).absolutePath();
        englishPath = QDir(folder).filePath(ExportFiles::freeFileName(
            folder, QStringLiteral("跨境英文文案_"), WorkbenchText::exportNamePart(english->productName, 12),
            QStringLiteral(".txt"), {QDir::cleanPath(QFileInfo(path).absoluteFilePath())}));
    }
    ExportFiles::Underway underway;
    underway.claim(englishPath.isEmpty() ? QStringList{path} : QStringList{path, englishPath});
    co_await underway.turn();
    const std::optional<QString> failure = co_await ExportFiles::writeWholeOnWorker(path, document);
    if (failure) {
        if (tool)
            emit tool->toast(QStringLiteral("导出失败：") + *failure);
        co_return;
    }
    QString doneText = QStringLiteral("文案已导出");
    if (english) {
        const std::optional<QString> englishFailure =
            co_await ExportFiles::writeWholeOnWorker(englishPath, english->document);
        doneText += QStringLiteral(" · 英文文案") + english->note
            + (englishFailure
                   ? QStringLiteral("，未能导出：") + *englishFailure
                   : QStringLiteral("，已另存为「") + QFileInfo(englishPath).fileName() + QStringLiteral("」"));
    }
    if (!tool)
        co_return;
    ExportFiles::showExported(
        *tool, [tool](const QString &text) { emit tool->toast(text); }, doneText, path, false);
}

}

void CopyTool::exportCopyDoc()
{
    const QByteArray document = copyDocText().toUtf8();
    // An English copy written for another product is left out of this
    // product's document (copyDocText): it goes into a file of its own, named
    // after its product, beside it, as the poster made for another product is
    // exported under that product's name. Taken now: a run may land while the
    // dialog is open.
    std::optional<EnglishElsewhere> english;
    if (!copyEnFrom().isEmpty()) {
        english = EnglishElsewhere{
            copyEnFrom(), m_enFrom.name(),
            (englishProductLine() + u'\n' + QStringLiteral("【跨境英文文案】\n") + m_copyEnText).toUtf8()};
    }
    FileDialogs::SaveRequest request;
    request.title = QStringLiteral("导出标题卖点");
    request.suggestedName = QStringLiteral("标题卖点_") + WorkbenchText::exportNamePart(m_product.productName(), 12)
        + QStringLiteral(".txt");
    // A name typed without ".txt" gets it, as a saved picture gets ".png".
    request.suffix = QStringLiteral("txt");
    const QPointer<CopyTool> self(this);
    const std::optional<QString> path = FileDialogs::current().saveFile(request);
    if (!self || !path || path->isEmpty())
        return;
    writeCopyDoc(self, *path, document, std::move(english));
}
