// Main-image generation: one shot, the single-shot action and the whole-set
// run with its queue and history.

#include "workbench/mainimages/MainImageTool.h"

#include "core/Clock.h"
#include "service/Outcome.h"
#include "workbench/account/WorkbenchAccount.h"
#include "workbench/pictures/PictureCheck.h"
#include "prompt/PromptEngine.h"
#include "workbench/product/WorkbenchProduct.h"
#include "workbench/runs/PromptContext.h"
#include "workbench/runs/RunLanding.h"
#include "workbench/runs/RunServices.h"
#include "workbench/runs/ImageRuns.h"
#include "workbench/runs/RunFailures.h"
#include "workbench/runs/RunGuard.h"
#include "workbench/text/WorkbenchText.h"

namespace {

constexpr qsizetype historyLimit = 12;

QString clockTime()
{
    return Clock::now().toString(QStringLiteral("HH:mm"));
}

}

const QString MainImageTool::unreadableReferenceText = PromptContext::unreadableReferenceText(QStringLiteral("主图"));

void MainImageTool::markQueue(int index, const QString &status)
{
    for (GenQueueItem &item : m_genQueue) {
        if (item.index == index) {
            item.status = status;
            emit genQueueChanged();
            return;
        }
    }
}

void MainImageTool::addHistory(const GenBatch &batch)
{
    m_genHistory.prepend(batch);
    if (m_genHistory.size() > historyLimit)
        m_genHistory.resize(historyLimit);
    emit genHistoryChanged();
    thumbnailHistoryBatch(batch);
}

MainImageTool::Landing MainImageTool::landMainImage(const RunGuard &guard, int index, const QString &source)
{
    if (!guard.productKept())
        return Landing::Dropped;
    if (guard.productOpen()) {
        QMap<int, GenImage> generated = m_product.generated();
        generated.insert(index, GenImage(source));
        m_product.setGenerated(std::move(generated));
        QSet<int> newShots = m_product.newShots();
        newShots.insert(index);
        m_product.setNewShots(std::move(newShots));
        emit draftChanged();
        return Landing::Live;
    }
    // The product was left while the image was made: it goes into the state
    // kept for it, where the seller finds it on coming back.
    WorkbenchSnapshot *kept = m_landing.storedSnapshot(guard.offerId());
    if (!kept)
        return Landing::Dropped;
    kept->generated.insert(index, GenImage(source));
    kept->newShots.insert(index);
    emit draftChanged();
    return Landing::Stored;
}

QCoro::Task<MainImageTool::ShotEnd> MainImageTool::genShot(int index, int batchIndex, int batchTotal,
                                                           BackendClient client, QString anchor,
                                                           std::function<bool()> wanted)
{
    const RunGuard guard(m_landing);
    // The shot set stays while the product open is waiting for this shot
    // (mayChangeShotSet), its photo still checked or its body made too.
    const ResultsOut::Waiting pressed(m_shotsPressed, [guard] { return guard.productOpen() && guard.productKept(); });
    // The shot is asked for the product open now, with its fields and photos
    // as they are at the press: what the seller does meanwhile (another photo
    // picked, another product opened) is not this shot's, which lands in the
    // product it was made for.
    const QList<Shot> &set = shots();
    const Shot shot = index >= 0 && index < set.size() ? set.at(index) : set.constFirst();
    const bool shotWithText = shot.key == QLatin1String("white") ? false : m_withText;
    const QVariantMap context = m_prompts.buildCtxRaw({.shotKey = shot.key,
                                                       .shotSub = shot.sub,
                                                       .withText = shotWithText,
                                                       .custom = m_customPrompt,
                                                       .hasAnchor = !anchor.isEmpty(),
                                                       .ratio = m_mainRatio,
                                                       .refName = m_prompts.referenceName()});
    const QString prompt = m_services.promptEngine().buildPrompt(context);
    if (prompt.isEmpty())
        co_return Landing::Failed;
    const QStringList photos = m_prompts.referenceImages();
    QStringList refs = photos;
    if (!anchor.isEmpty())
        refs.append(anchor);
    ImagePayload payload = mainPayload(prompt, refs, batchIndex, batchTotal);
    // Each reference photo is checked whole before anything is sent for it
    // (looked up when its upload or an earlier shot checked it): no point is
    // spent on a photo cut short.
    using Check = PromptContext::CheckedReferences::Check;
    auto checking = PromptContext::checkWhole(photos, guard);
    const Check check = co_await std::move(checking);
    if (check == Check::Gone)
        co_return Landing::Dropped;
    if (check == Check::Broken)
        co_return Landing::Unreadable;
    auto making = imageRequestBody(std::move(payload));
    QByteArray body = co_await std::move(making);
    // The tool is the page's child: alive while the page is.
    if (!guard.alive())
        co_return Landing::Dropped;
    co_await m_services.replaceAnswered();
    // The till: a collection may have begun, the product been left or the
    // set stopped while the photo was checked and the body made.
    if (!guard.alive() || !m_services.mayStillSend(wanted() && guard.productPlaced()))
        co_return Landing::NotSent;
    // Out from here until it has landed: while it is the open product's own,
    // replacing that product would leave it no place.
    const ResultsOut::Waiting waiting(m_shotsOut, [guard] { return guard.productOpen() && guard.productKept(); });
    auto sent = sendImageBody(client, std::move(body));
    const Outcome<QString> reply = co_await settle(std::move(sent));
    if (!reply.value)
        co_return ShotEnd(Landing::Failed, reply.failure);
    // The tool is the page's child: alive while the page is.
    if (!guard.alive())
        co_return Landing::Dropped;
    // Only a usable picture is a result: anything else fails the shot.
    const QString source = *reply.value;
    const bool usable = co_await PictureCheck::usable(source);
    if (!guard.alive())
        co_return Landing::Dropped;
    if (!usable)
        co_return Landing::Failed;
    co_return landMainImage(guard, index, source);
}

void MainImageTool::generateOne(int index)
{
    const std::optional<BackendClient> client = m_services.imageRunClient(RunServices::Photos::Upload);
    if (!client)
        return;
    ImageRuns &runs = m_services.runs();
    const int count = mainCount();
    const QMap<int, GenImage> &generated = m_product.generated();

    int target = index;
    if (generated.contains(index) && m_product.canvasMode() == QLatin1String("material")) {
        for (int shot = 0; shot < count; ++shot) {
            if (!generated.contains(shot)) {
                target = shot;
                break;
            }
        }
    }

    const quint64 run = m_services.runs().beginSetRun(ImageRuns::SetRun::OneMainImage);
    runs.setGenerating(true);
    emit toast(QString());
    m_product.setActiveShot(target);
    m_product.setCanvasMode(QStringLiteral("result"));
    runs.startProgressRamp();

    QString anchor;
    if (m_batchAnchor) {
        for (int shot = 0; shot < count; ++shot) {
            const auto found = generated.constFind(shot);
            if (found != generated.constEnd()) {
                anchor = found->src;
                break;
            }
        }
    }
    m_services.account().reloadAfter(runOne(target, *client, anchor, run));
}

QString MainImageTool::shotSub(int index) const
{
    const QList<Shot> &set = shots();
    return index >= 0 && index < set.size() ? set.at(index).sub : QStringLiteral("主图");
}

QString MainImageTool::notKeptText(const RunGuard &guard, const QString &sub, const QString &productName) const
{
    return QStringLiteral("已生成 ") + sub + QStringLiteral("，但") + guard.goneText(productName)
        + QStringLiteral("，这张主图未保留");
}

QCoro::Task<> MainImageTool::runOne(int target, BackendClient client, QString anchor, quint64 run)
{
    const RunGuard guard(m_landing);
    // The product's name and the shot as they were asked for, for the toast
    // and the history: by the time the image comes another product may be
    // open, under another marketplace's shots.
    const QString productName = m_product.productName();
    const QList<Shot> &set = shots();
    const bool known = target >= 0 && target < set.size();
    const QString sub = shotSub(target);
    const QString label = known ? set.at(target).label : QStringLiteral("主图");
    // A one-shot run released by leaving its product still goes: its image
    // lands in that product's kept state.
    const ShotEnd end = co_await genShot(target, 1, 1, client, anchor, [] { return true; });
    if (!guard.alive())
        co_return;
    const Landing landing = end.landing;
    const bool made = landing == Landing::Live || landing == Landing::Stored;
    // Leaving its product released `generating` (stopSetRun): it and the
    // progress may be a newer run's by now.
    if (m_services.runs().setRunCurrent(run)) {
        m_services.runs().endSetRun();
        ImageRuns &runs = m_services.runs();
        runs.stopProgressRamp();
        runs.setGenerating(false);
        runs.setGenProgress(made ? 100 : 0);
    }
    if (!made) {
        // A failure is told only while its product is on screen; an image
        // made for a product that has no place for it any more is told too:
        // it was paid for.
        if (landing == Landing::Unreadable)
            emit toast(unreadableReferenceText);
        else if (landing == Landing::NotSent)
            emit toast(m_services.notSentText(sub));
        else if (landing == Landing::Failed && guard.productOpen())
            emit toast(BackendError::textFor(end.failure, QStringLiteral("生成失败，请稍后再试")));
        else if (landing == Landing::Dropped)
            emit toast(notKeptText(guard, sub, productName));
        co_return;
    }

    QString image;
    if (landing == Landing::Live) {
        m_product.setCompareMode(QStringLiteral("after"));
        emit toast(QStringLiteral("已生成 ") + sub);
        image = m_product.generatedSource(target);
    } else {
        emit toast(QStringLiteral("已生成 ") + sub + QStringLiteral("，已存回「")
                   + m_landing.productTitleOf(guard.offerId()) + QStringLiteral("」"));
        image = m_landing.snapshots().value(guard.offerId()).generated.value(target).src;
    }
    addHistory(GenBatch(clockTime() + u' ' + label, {image}));
}

QString MainImageTool::stopWholeSet()
{
    const QString stopped = QStringLiteral("stopped");
    bool changed = false;
    for (GenQueueItem &item : m_genQueue) {
        if (item.status == QLatin1String("pending")) {
            item.status = stopped;
            changed = true;
        }
    }
    if (changed)
        emit genQueueChanged();
    return wholeSetStopped();
}

QString MainImageTool::wholeSetStopped() const
{
    qsizetype done = 0;
    for (const GenQueueItem &item : m_genQueue)
        done += item.status == QLatin1String("done") ? 1 : 0;
    return QStringLiteral("整套主图已停止：已完成 %1/%2 张").arg(done).arg(m_genQueue.size());
}

void MainImageTool::generateAll()
{
    const std::optional<BackendClient> client = m_services.imageRunClient(RunServices::Photos::Upload);
    if (!client)
        return;
    ImageRuns &runs = m_services.runs();
    const QList<Shot> set = shots();

    QList<GenQueueItem> queue;
    queue.reserve(set.size());
    for (int i = 0; i < set.size(); ++i)
        queue.append(GenQueueItem(i, set.at(i).label, set.at(i).sub, QStringLiteral("pending")));
    const quint64 run = m_services.runs().beginSetRun(ImageRuns::SetRun::WholeSet);
    m_genQueueRun = run;
    setGenQueue(std::move(queue));

    runs.setGenerating(true);
    runs.setGenProgress(0);
    emit toast(QString());
    m_services.account().reloadAfter(runAll(int(set.size()), *client, run));
}

QCoro::Task<> MainImageTool::runAll(int count, BackendClient client, quint64 run)
{
    const RunGuard guard(m_landing);
    const QString productName = m_product.productName();
    // The shots as the run was started: a stop names the shot it was making
    // after another product, maybe under another marketplace, is open.
    const QList<Shot> set = shots();
    const auto subOf = [&set](int i) { return i < set.size() ? set.at(i).sub : QStringLiteral("主图"); };
    QString anchor;
    // Why each shot that failed did, on its last attempt: named at the end.
    QMap<int, QString> reasons;

    // The first pass takes every shot in order; the shots that failed in it
    // are appended once it ends, for one more attempt each.
    QList<int> attempts;
    for (int i = 0; i < count; ++i)
        attempts.append(i);
    for (qsizetype step = 0; step < attempts.size(); ++step) {
        const int i = attempts.at(step);
        const bool firstPass = step < count;
        markQueue(i, QStringLiteral("running"));
        m_product.setActiveShot(i);
        if (firstPass)
            m_product.setCanvasMode(QStringLiteral("result"));
        const QString shotAnchor = m_batchAnchor ? anchor : QString();
        const ShotEnd end = co_await genShot(i, i + 1, count, client, shotAnchor,
                                             [this, run] { return m_services.runs().setRunCurrent(run); });
        if (!guard.alive())
            co_return;
        const Landing landing = end.landing;
        reasons.insert(i, BackendError::textFor(end.failure, QString()));
        // The queue may belong to a newer run by now.
        if (m_genQueueRun == run) {
            markQueue(i,
                      landing == Landing::Failed || landing == Landing::Unreadable     ? QStringLiteral("failed")
                          : landing == Landing::Dropped || landing == Landing::NotSent ? QStringLiteral("stopped")
                                                                                       : QStringLiteral("done"));
        }
        if (!m_services.runs().setRunCurrent(run)) {
            // Stopped while this shot was out (its product was left, or a
            // collection went out): the shot has landed where it belongs, or
            // is told to have no place, and nothing more is made. Its toast
            // keeps what the stop said, counted with this shot, while the
            // queue is still this run's.
            if (landing == Landing::Stored || landing == Landing::Dropped) {
                const QString sub = subOf(i);
                QString said = landing == Landing::Dropped
                    ? notKeptText(guard, sub, productName)
                    : QStringLiteral("已生成 ") + sub + QStringLiteral("，已存回「")
                        + m_landing.productTitleOf(guard.offerId()) + QStringLiteral("」");
                if (m_genQueueRun == run)
                    said += QStringLiteral(" · ") + wholeSetStopped();
                emit toast(said);
            }
            co_return;
        }
        if (landing == Landing::NotSent) {
            // Refused at the till while the set was still under way (its
            // product has no place for what it makes): nothing more is made.
            if (m_genQueueRun == run)
                stopWholeSet();
            m_services.runs().endSetRun();
            m_services.runs().setGenerating(false);
            emit toast(m_services.notSentText(subOf(i)));
            co_return;
        }
        if (landing == Landing::Unreadable) {
            // Every shot of the set is asked with the same photo: the set
            // ends here, nothing of it asked for.
            if (m_genQueueRun == run)
                stopWholeSet();
            m_services.runs().endSetRun();
            m_services.runs().setGenerating(false);
            emit toast(unreadableReferenceText);
            co_return;
        }
        if (landing == Landing::Live && m_batchAnchor && anchor.isEmpty())
            anchor = m_product.generatedSource(i);
        if (!firstPass)
            continue;
        m_services.runs().setGenProgress(double(i + 1) / double(count) * 100.0);
        if (step == count - 1) {
            for (const GenQueueItem &item : std::as_const(m_genQueue)) {
                if (item.status == QLatin1String("failed"))
                    attempts.append(item.index);
            }
        }
    }

    m_services.runs().endSetRun();
    ImageRuns &runs = m_services.runs();
    runs.setGenerating(false);
    runs.setGenProgress(100);
    qsizetype done = 0;
    RunFailures failures;
    for (const GenQueueItem &item : std::as_const(m_genQueue)) {
        done += item.status == QLatin1String("done") ? 1 : 0;
        if (item.status == QLatin1String("failed"))
            failures.add(QString::number(item.index + 1), reasons.value(item.index));
    }
    // The shots not made are named by their place in the set, with the
    // service's reason: "第 5 张失败：积分不足，请先充值".
    const QString notMade = failures.appended([](const QStringList &named, qsizetype all) {
        return QStringLiteral("第 ") + named.join(u'、')
            + (all > named.size() ? QStringLiteral(" 等 %1 张").arg(all) : QStringLiteral(" 张"));
    });
    emit toast(QStringLiteral("整套生成完成：%1/%2 张").arg(done).arg(count) + notMade);

    QStringList images;
    const QMap<int, GenImage> &generated = m_product.generated();
    for (int i = 0; i < count; ++i) {
        const auto found = generated.constFind(i);
        if (found != generated.constEnd())
            images.append(found->src);
    }
    if (!images.isEmpty())
        addHistory(GenBatch(clockTime(), images));
}
