// The single product video: submission, status polling and the stop action.

#include "workbench/video/VideoTool.h"

#include "core/Clock.h"
#include "service/Outcome.h"
#include "workbench/account/WorkbenchAccount.h"
#include "workbench/product/WorkbenchProduct.h"
#include "workbench/runs/RequestBody.h"
#include "workbench/runs/RunLanding.h"
#include "workbench/runs/RunServices.h"
#include "workbench/pictures/PictureCheck.h"
#include "workbench/text/WorkbenchText.h"

#include <QJsonObject>

using namespace std::chrono_literals;

namespace {

constexpr qint64 videoWaitLimitSeconds = 360;

}

const QString VideoTool::sessionRefusedText = QStringLiteral("登录已失效，请重新登录后再生成视频");
const QString VideoTool::unreadableFrameText =
    QStringLiteral("第一张商品图无法读取（文件不完整或已损坏），视频未提交，请换一张图片再试");

std::optional<BackendClient> VideoTool::videoStartClient()
{
    // A single run and a batch run exclude each other.
    if (m_videoGenBusy || m_batchBusy)
        return std::nullopt;
    // Says why when a collection is out or nobody is signed in.
    return m_services.videoRunClient();
}

void VideoTool::generateProductVideo()
{
    const std::optional<BackendClient> client = videoStartClient();
    if (!client)
        return;
    const QString frame = videoFrame();
    if (frame.isEmpty()) {
        emit toast(QStringLiteral("当前商品还没有主图，请先在别的页采集或导入商品"));
        return;
    }
    const QString name = m_product.title().isEmpty() ? m_product.productName() : m_product.title();
    const int runId = ++m_videoRunId;
    setVideoResultUrl(QString());
    setVideoGenBusy(true);
    setVideoStage(QStringLiteral("提交任务…"));
    // The video is the open product's, whichever product is open when it comes.
    PictureOrigin::Product madeFor = m_videoFrom.openProduct();
    madeFor.name = historyName();
    m_services.account().reloadAfter(
        runProductVideo(frame, name, videoPointsText(), videoSettings(), *client, runId, std::move(madeFor)));
}

QCoro::Task<> VideoTool::runProductVideo(QString frame, QString name, QString points, VideoSettings settings,
                                         BackendClient client, int runId, PictureOrigin::Product madeFor)
{
    QPointer<VideoTool> self(this);
    // The collections into the product the frame and prompt were taken from,
    // as RunGuard counts them: one more, and that product has been replaced.
    const quint64 collections = m_landing.collectionsInto(madeFor.offerId);
    if (frame.startsWith(QLatin1String("http"))) {
        const std::optional<QString> data = co_await m_services.transport().fetchImageDataURL(frame);
        if (!self)
            co_return;
        if (data)
            frame = *data;
    }
    // The aspect, style and shop preset the seller pressed the button with,
    // whatever is chosen (or open) by now.
    const QString aspect = settings.aspect;
    const PaddedFrame padded = co_await padFrameAside(frame, settings);
    if (!self)
        co_return;
    if (padded.unreadable) {
        // Sent, it would cost a video made of nothing; the seller's pictures stay as they are.
        if (m_videoRunId == runId) {
            setVideoGenBusy(false);
            setVideoStage(QString());
            emit toast(unreadableFrameText);
        }
        co_return;
    }
    auto made = submissionBody(buildVideoI2VPrompt(name, points, settings), padded.image, aspect);
    QByteArray body = co_await std::move(made);
    // Stopped or gone while the frame was drawn or the body made: nothing is sent.
    if (!self || m_videoRunId != runId)
        co_return;
    co_await m_services.replaceAnswered();
    if (!self || m_videoRunId != runId)
        co_return;
    // The till: a collection may have begun (or replaced the product the
    // frame and prompt were taken from) while the frame was drawn.
    if (!m_services.mayStillSend(m_landing.collectionsInto(madeFor.offerId) == collections)) {
        setVideoGenBusy(false);
        setVideoStage(QString());
        emit toast(m_services.notSentText(QStringLiteral("视频")));
        co_return;
    }
    const Outcome<VideoSubmission> submitted = co_await settle(client.submitVideo(std::move(body)));
    if (!self || m_videoRunId != runId)
        co_return;
    if (!submitted.value) {
        setVideoGenBusy(false);
        setVideoStage(QString());
        const bool refused = submitted.error && submitted.error->statusCode == 401;
        emit toast(refused ? sessionRefusedText : submitted.failureText(QStringLiteral("视频提交失败")));
        co_return;
    }
    const VideoSubmission &submission = *submitted.value;
    m_videoGenId = submission.generationId;
    m_videoTaskId = submission.taskId;
    m_videoReqKey = submission.reqKey;
    setVideoStage(QStringLiteral("生成中…（约 30 秒 – 数分钟）"));

    const VideoPoll result = co_await pollVideoResult(client, runId, std::nullopt);
    if (!self || m_videoRunId != runId)
        co_return;
    setVideoGenBusy(false);
    setVideoStage(QString());
    if (!result.url)
        co_return; // the wait has shown its own message where it had one
    // "Finished" without a link a player may open (none, a file, a script) is no video.
    if (!PictureCheck::isWebLink(*result.url)) {
        emit toast(QStringLiteral("视频生成失败"));
        co_return;
    }
    setVideoResult(*result.url, aspect, madeFor);
    pushVideoHistory(madeFor.offerId, madeFor.name, *result.url, aspect);
    emit toast(QStringLiteral("「") + WorkbenchText::leftGraphemes(name, 12)
               + QStringLiteral("」带货视频已生成 · 可播放 / 下载"));
}

QCoro::Task<QByteArray> VideoTool::submissionBody(QString prompt, QString frame, QString aspect)
{
    return jsonBodyAside([prompt, frame, aspect] {
        return QJsonObject{
            {QStringLiteral("prompt"), prompt},
            {QStringLiteral("image"), frame},
            {QStringLiteral("aspectRatio"), aspect},
        };
    });
}

QCoro::Task<VideoTool::VideoPoll> VideoTool::pollVideoResult(BackendClient client, int runId,
                                                             std::optional<QString> tagStage)
{
    QPointer<VideoTool> self(this);
    const qint64 startMs = Clock::monotonicMs();
    const auto setStage = [&](const QString &text) {
        if (m_batchBusy)
            setBatchStage(tagStage.value_or(QString()) + text);
        else
            setVideoStage(text);
    };
    const auto current = [&] { return self && m_videoRunId == runId; };

    while (current()) {
        co_await Clock::sleep(5s);
        if (!current())
            co_return {};
        const Outcome<VideoStatus> asked =
            co_await settle(client.videoStatus(m_videoTaskId, m_videoReqKey, m_videoGenId));
        const std::optional<VideoStatus> &status = asked.value;
        // The service's own words, matched against the markers below.
        const QString failure = asked.error ? asked.error->message : QString();
        if (!current())
            co_return {};
        const qint64 elapsed = (Clock::monotonicMs() - startMs) / 1000;
        const QString seconds = QString::number(elapsed);

        if (status) {
            if (status->status == QLatin1String("succeeded"))
                co_return VideoPoll{status->videoUrl, false};
            if (status->status == QLatin1String("failed")) {
                // Spaces and line breaks alone say nothing, as in every failure (BackendError::textFor).
                const QString why = status->message.trimmed();
                if (!m_batchBusy)
                    emit toast(why.isEmpty() ? QStringLiteral("视频生成失败") : QStringLiteral("视频生成失败：") + why);
                co_return VideoPoll{std::nullopt, false, false, why};
            }
            setStage(QStringLiteral("生成中…（已 ") + seconds + QStringLiteral(" 秒）"));
            if (elapsed > videoWaitLimitSeconds) {
                if (!m_batchBusy)
                    emit toast(QStringLiteral("视频生成较久，已停止等待；稍后可重试"));
                co_return VideoPoll{std::nullopt, false, false, QStringLiteral("视频生成较久，已停止等待")};
            }
            continue;
        }

        // A failed status request: a session the service no longer accepts
        // and a service that cannot make videos at all end the wait; anything
        // else is retried until the time limit.
        if (asked.error && asked.error->statusCode == 401) {
            if (!m_batchBusy)
                emit toast(sessionRefusedText);
            co_return VideoPoll{std::nullopt, false, true};
        }
        static const QStringList fatalMarkers = {QStringLiteral("未配置"), QStringLiteral("未部署"),
                                                 QStringLiteral("(404)"), QStringLiteral("(501)"),
                                                 QStringLiteral("缺少")};
        if (std::any_of(fatalMarkers.cbegin(), fatalMarkers.cend(),
                        [&failure](const QString &marker) { return failure.contains(marker); })) {
            if (!m_batchBusy)
                emit toast(failure);
            co_return VideoPoll{std::nullopt, true};
        }
        if (elapsed > videoWaitLimitSeconds) {
            if (!m_batchBusy)
                emit toast(QStringLiteral("网络持续异常，已停止等待"));
            co_return VideoPoll{std::nullopt, false, false, QStringLiteral("网络持续异常，已停止等待")};
        }
        setStage(QStringLiteral("网络波动，重试中…（已 ") + seconds + QStringLiteral(" 秒）"));
    }
    co_return {};
}

void VideoTool::cancelVideoGen()
{
    if (!m_videoGenBusy && !m_batchBusy)
        return;
    ++m_videoRunId;
    setVideoGenBusy(false);
    setBatchBusy(false);
    setVideoStage(QString());
    setBatchStage(QString());
    emit toast(QStringLiteral("已停止（未完成任务可能仍在云端生成，可稍后重试）"));
}
