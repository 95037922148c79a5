// Main-image generation: the checks before a run, the progress ramp, one shot,
// the single-shot action and the whole-set run with its queue and history.

#include "core/Clock.h"
#include "service/Outcome.h"
#include "workbench/runs/RunGuard.h"
#include "workbench/model/PictureCheck.h"
#include "workbench/model/WorkbenchModel.h"
#include "workbench/runs/ImageRuns.h"

#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>

namespace {

constexpr qsizetype historyLimit = 12;

QString clockTime()
{
    return Clock::now().toString(QStringLiteral("HH:mm"));
}

}

std::optional<QString> WorkbenchModel::preflight() const
{
    if (!promptEngine().ready())
        return QStringLiteral("提示词引擎未就绪");
    if (m_uploaded.isEmpty())
        return QStringLiteral("请先上传商品素材");
    if (!signedIn())
        return signInFirstText();
    return std::nullopt;
}

bool WorkbenchModel::finishRampRun(bool kept, bool failed, const QString &failure)
{
    const bool stored = m_runs->finishRampRun(kept, failed);
    // A result with no place any more is dropped without a word.
    if (kept && failed)
        setToast(failure);
    return stored;
}

std::optional<QString> WorkbenchModel::photoRunRefusal() const
{
    if (!promptEngine().ready())
        return QStringLiteral("提示词引擎未就绪");
    if (m_uploaded.isEmpty())
        return QStringLiteral("请先采集或上传商品素材");
    if (!signedIn())
        return signInFirstText();
    return std::nullopt;
}

void WorkbenchModel::markQueue(int index, const QString &status)
{
    for (GenQueueItem &item : m_genQueue) {
        if (item.index == index) {
            item.status = status;
            emit genQueueChanged();
            return;
        }
    }
}

void WorkbenchModel::addHistory(const GenBatch &batch)
{
    m_genHistory.prepend(batch);
    if (m_genHistory.size() > historyLimit)
        m_genHistory.resize(historyLimit);
    emit genHistoryChanged();
    thumbnailHistoryBatch(batch);
}

WorkbenchModel::Landing WorkbenchModel::landMainImage(const RunGuard &guard, int index, const QString &source)
{
    if (!guard.productKept())
        return Landing::Dropped;
    if (guard.productOpen()) {
        m_generated.insert(index, GenImage(source));
        emit generatedChanged();
        m_newShots.insert(index);
        emit newShotsChanged();
        saveDraftToDisk();
        return Landing::Live;
    }
    // The product was left while the image was made: it goes into the state
    // kept for it, where the seller finds it on coming back.
    const auto kept = m_snapshots.find(guard.offerId());
    if (guard.offerId().isEmpty() || kept == m_snapshots.end())
        return Landing::Dropped;
    kept->generated.insert(index, GenImage(source));
    kept->newShots.insert(index);
    saveDraftToDisk();
    return Landing::Stored;
}

QString WorkbenchModel::productTitleOf(const QString &offerId) const
{
    const ProductRow *row = m_productList->find(offerId);
    return row && !row->title.isEmpty() ? row->title : QStringLiteral("商品");
}

QCoro::Task<WorkbenchModel::Landing> WorkbenchModel::genShot(int index, int batchIndex, int batchTotal,
                                                             SessionClient client, QString anchor)
{
    const RunGuard guard(*this);
    const QList<Shot> &set = shots();
    const Shot shot = index >= 0 && index < set.size() ? set.at(index) : set.constFirst();
    const bool shotWithText = shot.key == QLatin1String("white") ? false : m_withText;
    const QVariantMap context = buildCtxRaw(shot.key, shot.sub, shotWithText, m_customPrompt, !anchor.isEmpty(),
                                            m_mainRatio, referenceName());
    const QString prompt = promptEngine().buildPrompt(context);
    if (prompt.isEmpty())
        co_return Landing::Failed;

    QStringList refs = referenceImages();
    if (!anchor.isEmpty())
        refs.append(anchor);
    const QJsonObject body = mainPayload(prompt, refs, batchIndex, batchTotal);

    const Outcome<QJsonObject> reply = co_await settle(client.generateImage(body));
    if (!reply.value)
        co_return Landing::Failed;
    if (!guard.alive())
        co_return Landing::Dropped;
    // Only a usable picture is a result: anything else fails the shot.
    const QString source = ImageRuns::imageSrc(*reply.value);
    const bool usable = co_await PictureCheck::usable(source);
    if (!guard.alive())
        co_return Landing::Dropped;
    if (!usable)
        co_return Landing::Failed;
    co_return landMainImage(guard, index, source);
}

void WorkbenchModel::generateOne(int index)
{
    if (m_runs->generating())
        return;
    if (const std::optional<QString> refusal = preflight()) {
        setToast(*refusal);
        return;
    }
    const std::optional<SessionClient> client = sessionClient();
    if (!client)
        return;
    const int count = mainCount();

    int target = index;
    if (m_generated.contains(index) && m_canvasMode == QLatin1String("material")) {
        for (int shot = 0; shot < count; ++shot) {
            if (!m_generated.contains(shot)) {
                target = shot;
                break;
            }
        }
    }

    m_runs->setGenerating(true);
    setToast(QString());
    setActiveShot(target);
    setCanvasMode(QStringLiteral("result"));
    m_runs->startProgressRamp();

    QString anchor;
    if (m_batchAnchor) {
        for (int shot = 0; shot < count; ++shot) {
            const auto found = m_generated.constFind(shot);
            if (found != m_generated.constEnd()) {
                anchor = found->src;
                break;
            }
        }
    }
    m_account->reloadAfter(runOne(target, *client, anchor));
}

QCoro::Task<> WorkbenchModel::runOne(int target, SessionClient client, QString anchor)
{
    const RunGuard guard(*this);
    const Landing landing = co_await genShot(target, 1, 1, client, anchor);
    if (!guard.alive())
        co_return;
    m_runs->stopProgressRamp();
    m_runs->setGenerating(false);
    const bool made = landing == Landing::Live || landing == Landing::Stored;
    m_runs->setGenProgress(made ? 100 : 0);
    if (!made) {
        // A failure is told only while its product is on screen.
        if (landing == Landing::Failed && guard.productOpen())
            setToast(QStringLiteral("生成失败，请稍后再试"));
        co_return;
    }

    const QList<Shot> &set = shots();
    const bool known = target >= 0 && target < set.size();
    const QString sub = known ? set.at(target).sub : QStringLiteral("主图");
    QString image;
    if (landing == Landing::Live) {
        setCompareMode(QStringLiteral("after"));
        setToast(QStringLiteral("已生成 ") + sub);
        image = m_generated.value(target).src;
    } else {
        setToast(QStringLiteral("已生成 ") + sub + QStringLiteral("，已存回「") + productTitleOf(guard.offerId())
                 + QStringLiteral("」"));
        image = m_snapshots.value(guard.offerId()).generated.value(target).src;
    }
    addHistory(GenBatch(clockTime() + u' ' + (known ? set.at(target).label : QStringLiteral("主图")), {image}));
}

quint64 WorkbenchModel::beginSetRun(bool detail)
{
    m_setRun = ++m_setRunsStarted;
    m_setRunIsDetail = detail;
    return m_setRun;
}

QString WorkbenchModel::stopSetRun()
{
    if (m_setRun == 0)
        return {};
    const bool detail = m_setRunIsDetail;
    m_setRun = 0;
    m_runs->setGenerating(false);
    const QString stopped = QStringLiteral("stopped");
    qsizetype done = 0;
    qsizetype total = 0;
    if (detail) {
        done = m_detail->stopQueue();
        total = DetailTool::detailModules().size();
        return QStringLiteral("详情页已停止：已完成 %1/%2 张").arg(done).arg(total);
    }
    bool changed = false;
    for (GenQueueItem &item : m_genQueue) {
        if (item.status == QLatin1String("pending")) {
            item.status = stopped;
            changed = true;
        }
        done += item.status == QLatin1String("done") ? 1 : 0;
    }
    total = m_genQueue.size();
    if (changed)
        emit genQueueChanged();
    return QStringLiteral("整套主图已停止：已完成 %1/%2 张").arg(done).arg(total);
}

void WorkbenchModel::generateAll()
{
    if (m_runs->generating())
        return;
    if (const std::optional<QString> refusal = preflight()) {
        setToast(*refusal);
        return;
    }
    const std::optional<SessionClient> client = sessionClient();
    if (!client)
        return;
    const QList<Shot> set = shots();

    QList<GenQueueItem> queue;
    queue.reserve(set.size());
    for (int i = 0; i < set.size(); ++i)
        queue.append(GenQueueItem(i, set.at(i).label, set.at(i).sub, QStringLiteral("pending")));
    const quint64 run = beginSetRun(false);
    m_genQueueRun = run;
    setGenQueue(std::move(queue));

    m_runs->setGenerating(true);
    m_runs->setGenProgress(0);
    setToast(QString());
    m_account->reloadAfter(runAll(int(set.size()), *client, run));
}

QCoro::Task<> WorkbenchModel::runAll(int count, SessionClient client, quint64 run)
{
    const RunGuard guard(*this);
    QString anchor;

    // The first pass takes every shot in order; the shots that failed in it
    // are appended once it ends, for one more attempt each.
    QList<int> attempts;
    for (int i = 0; i < count; ++i)
        attempts.append(i);
    for (qsizetype step = 0; step < attempts.size(); ++step) {
        const int i = attempts.at(step);
        const bool firstPass = step < count;
        markQueue(i, QStringLiteral("running"));
        setActiveShot(i);
        if (firstPass)
            setCanvasMode(QStringLiteral("result"));
        const QString shotAnchor = m_batchAnchor ? anchor : QString();
        const Landing landing = co_await genShot(i, i + 1, count, client, shotAnchor);
        if (!guard.alive())
            co_return;
        // The queue may belong to a newer run by now.
        if (m_genQueueRun == run) {
            markQueue(i, landing == Landing::Failed    ? QStringLiteral("failed")
                         : landing == Landing::Dropped ? QStringLiteral("stopped")
                                                       : QStringLiteral("done"));
        }
        if (m_setRun != run) {
            // Stopped while this shot was out (its product was left): the shot
            // has landed where it belongs, and nothing more is made.
            if (landing == Landing::Stored) {
                const QList<Shot> &set = shots();
                const QString sub = i < set.size() ? set.at(i).sub : QStringLiteral("主图");
                setToast(QStringLiteral("已生成 ") + sub + QStringLiteral("，已存回「") + productTitleOf(guard.offerId())
                         + QStringLiteral("」"));
            }
            co_return;
        }
        if (landing == Landing::Live && m_batchAnchor && anchor.isEmpty())
            anchor = m_generated.value(i).src;
        if (!firstPass)
            continue;
        m_runs->setGenProgress(double(i + 1) / double(count) * 100.0);
        if (step == count - 1) {
            for (const GenQueueItem &item : std::as_const(m_genQueue)) {
                if (item.status == QLatin1String("failed"))
                    attempts.append(item.index);
            }
        }
    }

    m_setRun = 0;
    m_runs->setGenerating(false);
    m_runs->setGenProgress(100);
    qsizetype done = 0;
    for (const GenQueueItem &item : std::as_const(m_genQueue))
        done += item.status == QLatin1String("done") ? 1 : 0;
    setToast(QStringLiteral("整套生成完成：%1/%2 张").arg(done).arg(count));

    QStringList images;
    for (int i = 0; i < count; ++i) {
        const auto found = m_generated.constFind(i);
        if (found != m_generated.constEnd())
            images.append(found->src);
    }
    if (!images.isEmpty())
        addHistory(GenBatch(clockTime(), images));
}
