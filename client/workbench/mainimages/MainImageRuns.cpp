// Main-image generation: the checks before a run, the progress ramp, one shot,
// the single-shot action and the whole-set run with its queue and history.

#include "core/Clock.h"
#include "workbench/mainimages/RunGuard.h"
#include "workbench/model/WorkbenchModel.h"

#include <QRandomGenerator>

#include <algorithm>
#include <chrono>

namespace {

constexpr qsizetype historyLimit = 12;
constexpr double rampCeiling = 92.0;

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
    if (m_store.token().isEmpty())
        return QStringLiteral("请先登录卖家账号");
    return std::nullopt;
}

void WorkbenchModel::startProgressRamp()
{
    setGenProgress(0);
    stopProgressRamp();
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
        if (!m_generating || m_genProgress >= rampCeiling)
            return;
        const double step = 3.0 + 5.0 * QRandomGenerator::global()->generateDouble();
        setGenProgress(std::min(rampCeiling, m_genProgress + step));
    });
    m_progressTimer = timer;
    Clock::startTimer(*timer, std::chrono::milliseconds(120));
}

void WorkbenchModel::stopProgressRamp()
{
    if (m_progressTimer) {
        m_progressTimer->stop();
        m_progressTimer->deleteLater();
    }
    m_progressTimer = nullptr;
}

bool WorkbenchModel::finishRampRun(const RunGuard &guard, bool failed, const QString &failure)
{
    stopProgressRamp();
    setGenerating(false);
    if (!guard.holds()) {
        // Another product is open now: the result is dropped without a word.
        setGenProgress(0);
        return false;
    }
    if (failed) {
        setGenProgress(0);
        setToast(failure);
        return false;
    }
    setGenProgress(100);
    return true;
}

std::optional<QString> WorkbenchModel::photoRunRefusal() const
{
    if (!promptEngine().ready())
        return QStringLiteral("提示词引擎未就绪");
    if (m_uploaded.isEmpty())
        return QStringLiteral("请先采集或上传商品素材");
    if (m_store.token().isEmpty())
        return QStringLiteral("请先登录卖家账号");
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
}

QCoro::Task<bool> WorkbenchModel::genShot(int index, int batchIndex, int batchTotal, QString token, QString anchor)
{
    const RunGuard guard(*this);
    const QList<Shot> &set = shots();
    const Shot shot = index >= 0 && index < set.size() ? set.at(index) : set.constFirst();
    const bool shotWithText = shot.key == QLatin1String("white") ? false : m_withText;
    const QVariantMap context = buildCtxRaw(shot.key, shot.sub, shotWithText, m_customPrompt, !anchor.isEmpty(),
                                            m_mainRatio, referenceName());
    const QString prompt = promptEngine().buildPrompt(context);
    if (prompt.isEmpty())
        co_return false;

    QStringList refs = referenceImages();
    if (!anchor.isEmpty())
        refs.append(anchor);
    const QJsonObject body = mainPayload(prompt, refs, batchIndex, batchTotal);

    QJsonObject reply;
    try {
        reply = co_await m_backend.generateImage(body, token);
    } catch (...) {
        co_return false;
    }
    if (!guard.holds())
        co_return false;
    const QString source = imageSrc(reply);
    if (source.isEmpty())
        co_return false;

    m_generated.insert(index, GenImage(source));
    emit generatedChanged();
    m_newShots.insert(index);
    emit newShotsChanged();
    saveDraftToDisk();
    co_return true;
}

void WorkbenchModel::generateOne(int index)
{
    if (m_generating)
        return;
    if (const std::optional<QString> refusal = preflight()) {
        setToast(*refusal);
        return;
    }
    const QString token = m_store.token();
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

    setGenerating(true);
    setToast(QString());
    setActiveShot(target);
    setCanvasMode(QStringLiteral("result"));
    startProgressRamp();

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
    runOne(target, token, anchor);
}

QCoro::Task<> WorkbenchModel::runOne(int target, QString token, QString anchor)
{
    const RunGuard guard(*this);
    const bool ok = co_await genShot(target, 1, 1, token, anchor);
    if (!guard.alive() || !finishRampRun(guard, !ok, QStringLiteral("生成失败，请稍后再试")))
        co_return;
    setCompareMode(QStringLiteral("after"));
    const QList<Shot> &set = shots();
    const bool known = target >= 0 && target < set.size();
    setToast(QStringLiteral("已生成 ") + (known ? set.at(target).sub : QStringLiteral("主图")));
    const auto found = m_generated.constFind(target);
    if (found != m_generated.constEnd())
        addHistory(GenBatch(clockTime() + u' ' + (known ? set.at(target).label : QStringLiteral("主图")), {found->src}));
}

void WorkbenchModel::generateAll()
{
    if (m_generating)
        return;
    if (const std::optional<QString> refusal = preflight()) {
        setToast(*refusal);
        return;
    }
    const QList<Shot> set = shots();
    const QString token = m_store.token();

    QList<GenQueueItem> queue;
    queue.reserve(set.size());
    for (int i = 0; i < set.size(); ++i)
        queue.append(GenQueueItem(i, set.at(i).label, set.at(i).sub, QStringLiteral("pending")));
    setGenQueue(std::move(queue));

    setGenerating(true);
    setGenProgress(0);
    setToast(QString());
    runAll(int(set.size()), token);
}

QCoro::Task<> WorkbenchModel::runAll(int count, QString token)
{
    const RunGuard guard(*this);
    QString anchor;
    // A shot whose result arrived after another product was opened counts as
    // failed, and the run ends there without a toast or a history entry.
    bool dropped = false;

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
        const bool ok = co_await genShot(i, i + 1, count, token, shotAnchor);
        if (!guard.holds()) {
            dropped = true;
            break;
        }
        markQueue(i, ok ? QStringLiteral("done") : QStringLiteral("failed"));
        if (ok && m_batchAnchor && anchor.isEmpty())
            anchor = m_generated.value(i).src;
        if (!firstPass)
            continue;
        setGenProgress(double(i + 1) / double(count) * 100.0);
        if (step == count - 1) {
            for (const GenQueueItem &item : std::as_const(m_genQueue)) {
                if (item.status == QLatin1String("failed"))
                    attempts.append(item.index);
            }
        }
    }

    if (!guard.alive())
        co_return;
    setGenerating(false);
    if (dropped) {
        // The dropped shot is still "running": for the product it was made for, it failed.
        const auto running = std::find_if(m_genQueue.cbegin(), m_genQueue.cend(), [](const GenQueueItem &item) {
            return item.status == QLatin1String("running");
        });
        if (running != m_genQueue.cend())
            markQueue(running->index, QStringLiteral("failed"));
        setGenProgress(0);
        co_return;
    }
    setGenProgress(100);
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
