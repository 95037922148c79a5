// The detail-page set: five module pictures one after another, then the long image.

#include "workbench/detail/DetailTool.h"

#include "service/Outcome.h"
#include "workbench/account/WorkbenchAccount.h"
#include "workbench/pictures/PictureCheck.h"
#include "prompt/PromptEngine.h"
#include "workbench/runs/PromptContext.h"
#include "workbench/runs/RunLanding.h"
#include "workbench/runs/RunServices.h"
#include "workbench/text/WorkbenchText.h"
#include "workbench/runs/ImageRequest.h"
#include "workbench/runs/ImageRuns.h"
#include "workbench/runs/RunFailures.h"
#include "workbench/runs/RunGuard.h"

#include <algorithm>

void DetailTool::markDetailQueue(const QString &key, const QString &status)
{
    for (DetailQueueItem &item : m_detailQueue) {
        if (item.key == key) {
            item.status = status;
            emit detailQueueChanged();
            return;
        }
    }
}

bool DetailTool::detailPlanComplete() const
{
    return planComplete(m_detailPlan);
}

bool DetailTool::planComplete(const QMap<QString, QString> &plan)
{
    for (const DetailModule &module : detailModules()) {
        if (WorkbenchText::trimSpaces(plan.value(module.key)).isEmpty())
            return false;
    }
    return true;
}

void DetailTool::fillDetailPlan(const QMap<QString, QString> &planned, const PictureOrigin::Product &madeFor)
{
    if (!detailPlanHasLines()) {
        setDetailPlan(planned, madeFor);
        return;
    }
    QMap<QString, QString> plan = m_detailPlan;
    for (auto it = planned.cbegin(); it != planned.cend(); ++it) {
        if (WorkbenchText::trimSpaces(plan.value(it.key())).isEmpty())
            plan.insert(it.key(), it.value());
    }
    setDetailPlan(std::move(plan), madeFor);
}

void DetailTool::generateDetailSet()
{
    const std::optional<BackendClient> client = m_services.imageRunClient(RunServices::Photos::CollectOrUpload);
    if (!client)
        return;
    // The modules are made from the plan's lines: those of another product
    // would make this one's pictures of that product's points.
    const QString planFrom = detailPlanFrom();
    if (!planFrom.isEmpty()) {
        emit toast(QStringLiteral("当前规划") + planFrom + QStringLiteral("，请先为本商品重新「AI 规划」再生成详情页"));
        return;
    }
    ImageRuns &runs = m_services.runs();
    QList<DetailQueueItem> queue;
    for (const DetailModule &module : detailModules())
        queue << DetailQueueItem(module.key, module.title, QStringLiteral("pending"));
    setDetailQueue(std::move(queue));
    const quint64 run = m_services.runs().beginSetRun(ImageRuns::SetRun::DetailSet);
    runs.setGenerating(true);
    emit toast(detailPlanComplete() ? QStringLiteral("AI 正在生成详情页…") : QStringLiteral("AI 正在规划详情页…"));
    runs.setGenProgress(0);
    m_services.account().reloadAfter(runDetailSet(*client, run));
}

QCoro::Task<> DetailTool::runDetailSet(BackendClient client, quint64 run)
{
    // The tool is the page's child: alive while the page is.
    const RunGuard guard(m_landing);
    ImageRuns &runs = m_services.runs();
    // Stopped when its product was left (or collected anew): the module out
    // then still lands by the rules of RunGuard, and nothing more is made.
    const auto stopped = [this, run] { return !m_services.runs().setRunCurrent(run); };

    // The reference photos are checked whole before anything is sent (the
    // plan too), and before the results of an earlier run go: a photo cut
    // short makes nothing and leaves what was made before.
    using Check = PromptContext::CheckedReferences::Check;
    // A photo found cut short: the queue stops, nothing is sent.
    const auto refuseBrokenPhoto = [this, &runs] {
        stopQueue();
        m_services.runs().endSetRun();
        runs.setGenerating(false);
        emit toast(PromptContext::unreadableReferenceText(QStringLiteral("详情页")));
    };
    // The plan lines the seller has, planned or typed, stand as they are;
    // only the modules without one are planned. The plan made is the run's
    // product's: it fills the lines even when the run was stopped meanwhile,
    // unless they have become another product's plan since.
    const PictureOrigin::Product planFor = m_planFrom.openProduct();
    // The run's own plan: the lines at the press (the open product's, or
    // none: the press refuses another product's), then what the run plans.
    // Taken before the photos are checked: a plan asked for another product
    // before the press may land at any await of the run, and its lines are
    // never sent with this product's photos.
    QMap<QString, QString> runPlan = m_detailPlan;
    const auto planNow = [&]() -> const QMap<QString, QString> & {
        return !detailPlanHasLines() || m_planFrom.madeFor(planFor) ? m_detailPlan : runPlan;
    };
    auto checking = m_prompts.checkedReferenceImages(guard);
    const PromptContext::CheckedReferences checked = co_await std::move(checking);
    if (checked.check == Check::Gone || stopped())
        co_return;
    if (checked.check == Check::Broken) {
        refuseBrokenPhoto();
        co_return;
    }
    // The detail results of an earlier run go (tiles of that run still out
    // find no place); the plan lines stay for this run.
    ++m_resultResets;
    // The results to come are made from the open product's photos.
    m_resultFrom.takeOpenProduct();
    setDetailGen({});
    setDetailLongImage(QString());
    // Once a collection or a newer run has emptied the detail results, a
    // tile or long image of this run has no place (and this run was stopped then).
    const quint64 resets = m_resultResets;
    const auto kept = [this, &guard, resets] { return guard.alive() && m_resultResets == resets; };
    const QList<DetailModule> &modules = detailModules();

    QStringList references = checked.photos;
    if (!planComplete(planNow())) {
        co_await m_services.replaceAnswered();
        // The till, for the plan as for every module: the run may have been
        // stopped (its product left, a collection sent out) while the photos
        // were checked; planDetailPage sends at once.
        if (!guard.alive() || stopped() || !m_services.mayStillSend(kept()))
            co_return;
        const QMap<QString, QString> planned = co_await planDetailPage(client);
        if (!guard.alive())
            co_return;
        if (!detailPlanHasLines() || m_planFrom.madeFor(planFor))
            fillDetailPlan(planned, planFor);
        for (auto it = planned.cbegin(); it != planned.cend(); ++it) {
            if (WorkbenchText::trimSpaces(runPlan.value(it.key())).isEmpty())
                runPlan.insert(it.key(), it.value());
        }
        if (stopped())
            co_return;
        // The seller may have picked another photo while the plan was made:
        // the modules are sent with the photos as they are now, checked in
        // their turn.
        auto rechecking = m_prompts.checkedReferenceImages(guard);
        const PromptContext::CheckedReferences rechecked = co_await std::move(rechecking);
        if (rechecked.check == Check::Gone || stopped())
            co_return;
        if (rechecked.check == Check::Broken) {
            refuseBrokenPhoto();
            co_return;
        }
        references = rechecked.photos;
    }
    const QString refName = m_prompts.referenceName();
    QString anchor;
    QString firstError;
    // The modules not made, by title, and why: named when the set ends.
    RunFailures failures;
    const auto failed = [&failures](const QString &title, const QString &reason) {
        failures.add(QStringLiteral("「") + title + QStringLiteral("」"), reason);
    };

    for (qsizetype i = 0; i < modules.size(); ++i) {
        const DetailModule &module = modules.at(i);
        markDetailQueue(module.key, QStringLiteral("running"));
        const bool hasAnchor = !anchor.isEmpty();
        // The module's plan line as it stands now (while the plan is still
        // this product's), else its fixed sentence.
        const QString custom = moduleBrief(planNow(), module.key);
        const QString prompt =
            m_services.promptEngine().buildPrompt(m_prompts.buildCtxRaw({.shotKey = module.key,
                                                                         .shotSub = module.title,
                                                                         .withText = true,
                                                                         .custom = custom,
                                                                         .hasAnchor = hasAnchor,
                                                                         .ratio = QStringLiteral("3:4"),
                                                                         .refName = refName}));
        // As with the main shots, a module without a prompt fails without a request.
        if (prompt.isEmpty()) {
            markDetailQueue(module.key, QStringLiteral("failed"));
            failed(module.title, QString());
            runs.setGenProgress(double(i + 1) / double(modules.size()) * 100.0);
            continue;
        }
        ImageRequest request;
        request.prompt = prompt;
        request.referenceImages = references;
        if (hasAnchor)
            request.referenceImages << anchor;
        request.referenceImage = request.referenceImages.value(0);
        request.ratio = QStringLiteral("3:4");
        request.outputType = QStringLiteral("detail");
        request.withText = true;
        request.batchIndex = int(i + 1);
        request.batchTotal = int(modules.size());

        auto making = imageRequestBody(m_prompts.imagePayload(request));
        QByteArray body = co_await std::move(making);
        if (!guard.alive())
            co_return;
        co_await m_services.replaceAnswered();
        // The till: the run stopped or its results emptied while the body
        // was made sends nothing more (the stop said what was done).
        if (!guard.alive() || stopped() || !m_services.mayStillSend(kept())) {
            // Its queue, unless a newer run or a collection emptied it since.
            if (kept())
                markDetailQueue(module.key, QStringLiteral("stopped"));
            co_return;
        }
        const ResultsOut::Waiting waiting(m_imagesOut, kept);
        auto sent = sendImageBody(client, std::move(body));
        const Outcome<QString> outcome = co_await settle(std::move(sent));
        const std::optional<QString> &reply = outcome.value;
        // A module picture made and paid for that finds no place (a
        // collection emptied the detail results, or a newer detail run took
        // their place) is told, not dropped without a word.
        const auto notKept = [&] {
            if (!reply || !guard.alive())
                return;
            const QString why = guard.collectedSince() ? QStringLiteral("详情页已随新采集的商品清空")
                                                       : QStringLiteral("详情页已重新生成");
            emit toast(QStringLiteral("已生成详情图「") + module.title + QStringLiteral("」，但") + why
                       + QStringLiteral("，这张详情图未保留"));
        };
        if (!kept()) {
            notKept();
            co_return;
        }
        // A module counts only with a usable picture, and one no taller than a
        // sane ratio: a thin strip would stretch the long image to absurd height.
        const QString source = reply.value_or(QString());
        bool usable = false;
        if (reply)
            usable = co_await PictureCheck::usable(source, PictureCheck::maxDetailTallness);
        if (!kept()) {
            notKept();
            co_return;
        }
        if (reply) {
            if (!usable) {
                markDetailQueue(module.key, QStringLiteral("failed"));
                failed(module.title, QString());
            } else {
                QList<DetailTile> tiles = m_detailGen;
                tiles << DetailTile(module.key, module.title, source);
                setDetailGen(std::move(tiles));
                markDetailQueue(module.key, QStringLiteral("done"));
                if (anchor.isEmpty())
                    anchor = source;
            }
        } else {
            markDetailQueue(module.key, QStringLiteral("failed"));
            if (firstError.isEmpty())
                firstError = outcome.reason();
            failed(module.title, outcome.reason());
        }
        if (stopped())
            break;
        runs.setGenProgress(double(i + 1) / double(modules.size()) * 100.0);
    }

    // Pictures the service answered as links are fetched, so the long image
    // holds every finished module; one that proves too tall fails after all.
    for (qsizetype i = 0; i < m_detailGen.size(); ++i) {
        const QString source = m_detailGen.at(i).src;
        if (source.startsWith(QLatin1String("data:")))
            continue;
        const std::optional<QString> data = co_await m_services.transport().fetchImageDataURL(source);
        QSize size;
        if (data)
            size = co_await PictureCheck::pictureSize(*data);
        if (!kept())
            co_return;
        if (size.isEmpty() || i >= m_detailGen.size() || m_detailGen.at(i).src != source)
            continue;
        QList<DetailTile> tiles = m_detailGen;
        if (PictureCheck::tallerThan(size, PictureCheck::maxDetailTallness)) {
            markDetailQueue(tiles.at(i).key, QStringLiteral("failed"));
            failed(tiles.at(i).title, QString());
            tiles.removeAt(i--);
        } else {
            tiles[i].src = *data;
        }
        setDetailGen(std::move(tiles));
    }

    // The long image is made on a worker, from the tiles that came; a
    // finished run holds `generating` until it is there. A stopped run has
    // said what it did when it stopped.
    const int composed = co_await composeDetailLong();
    if (!guard.alive() || stopped())
        co_return;
    m_services.runs().endSetRun();
    runs.setGenerating(false);
    // The count is of the modules the long image holds.
    if (composed == 0 && !firstError.isEmpty())
        emit toast(QStringLiteral("详情页生成失败：") + firstError);
    else
        emit toast(QStringLiteral("详情页生成完成：") + QString::number(composed) + QLatin1Char('/')
                   + QString::number(modules.size()) + QStringLiteral(" 张")
                   + failures.appended([](const QStringList &named, qsizetype all) {
                         return named.join(u'、')
                             + (all > named.size() ? QStringLiteral("等 %1 段").arg(all) : QString());
                     }));
}
