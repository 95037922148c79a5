// Videos for every product of the product list, one after another.

#include "workbench/video/VideoTool.h"

#include "service/Outcome.h"
#include "workbench/pictures/PictureCheck.h"
#include "workbench/product/ShopSettings.h"
#include "workbench/product/WorkbenchProduct.h"
#include "workbench/pictures/CollectedImages.h"
#include "workbench/productlist/ProductListModel.h"
#include "workbench/account/WorkbenchAccount.h"
#include "workbench/runs/ImageRuns.h"
#include "workbench/runs/RunFailures.h"
#include "workbench/runs/RunLanding.h"
#include "workbench/runs/RunServices.h"
#include "workbench/text/WorkbenchText.h"

void VideoTool::generateBatchVideos()
{
    const std::optional<BackendClient> client = videoStartClient();
    if (!client)
        return;
    const ProductListModel &list = m_productList;
    if (list.isEmpty()) {
        emit toast(QStringLiteral("选品表是空的，先导入或采集商品"));
        return;
    }
    const int runId = ++m_videoRunId;
    setBatchBusy(true);
    setBatchTotal(list.count());
    setBatchIndex(0);
    setBatchStage(QStringLiteral("准备中…"));
    setVideoResultUrl(QString());
    m_services.account().reloadAfter(runBatchVideos(list.rows(), videoSettings(), *client, runId));
}

QCoro::Task<> VideoTool::runBatchVideos(QList<ProductRow> rows, VideoSettings settings, BackendClient client, int runId)
{
    QPointer<VideoTool> self(this);
    const auto current = [&] { return self && m_videoRunId == runId; };
    const auto end = [this](const QString &said) {
        if (!said.isEmpty())
            emit toast(said);
        setBatchBusy(false);
        setBatchStage(QString());
    };
    const QString total = QString::number(rows.size());
    int successes = 0;
    int failures = 0;
    // The rows that made no video, by their cut names, and why: named when the batch ends.
    RunFailures notMade;
    const auto sessionRefused = [&] {
        end(sessionRefusedText + QStringLiteral("（成功 ") + QString::number(successes) + QLatin1Char('/') + total
            + QStringLiteral("）"));
    };

    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!current())
            co_return;
        const ProductRow row = rows.at(i);
        setBatchIndex(int(i + 1));
        const QString label = row.title.isEmpty() ? QStringLiteral("商品 ") + QString::number(i + 1) : row.title;
        const QString tag =
            QStringLiteral("（") + QString::number(i + 1) + QLatin1Char('/') + total + QStringLiteral("）");
        const QString shortLabel = WorkbenchText::leftGraphemes(label, 10);
        setBatchStage(tag + shortLabel + QStringLiteral(" · 取素材…"));

        // The row's video is the row's product's, whichever product is open
        // when it comes: the open one's only when that is the row itself.
        PictureOrigin::Product madeFor{row.offerId, m_landing.collectionsInto(row.offerId), label};
        const BatchMedia media = co_await resolveBatchMedia(row, client);
        if (!current())
            co_return;
        // The picture and the name go together: where the picture is the
        // workbench's or a kept state's, so is the name (a row opened without
        // a link keeps showing the product left, and keeps it when left).
        const QString promptName = media.names ? media.names->prompt : label;
        if (media.names)
            madeFor.name = media.names->history;
        if (PictureCheck::isWebLink(media.video)) {
            setVideoResult(media.video, QStringLiteral("自带"), madeFor);
            pushVideoHistory(row.offerId, madeFor.name, media.video, QString(), true);
            ++successes;
            setBatchStage(tag + shortLabel + QStringLiteral(" · 已拉取自带视频"));
            continue;
        }
        const QString named = QStringLiteral("「") + shortLabel + QStringLiteral("」");
        if (media.image.isEmpty()) {
            setBatchStage(tag + QStringLiteral("无主图，跳过"));
            notMade.add(named, QStringLiteral("无主图"));
            continue;
        }

        // Every row is made in the aspect and style the batch was started
        // with, and with its own product's shop preset where one is kept.
        VideoSettings rowSettings = settings;
        if (media.shopPreset)
            rowSettings.shopPreset = *media.shopPreset;
        const QString aspect = settings.aspect;
        setBatchStage(tag + shortLabel + QStringLiteral(" · 生成中…"));
        const PaddedFrame padded = co_await padFrameAside(media.image, rowSettings);
        if (!self)
            co_return;
        if (padded.unreadable) {
            // Sent, it would cost a video made of nothing.
            if (current())
                setBatchStage(tag + shortLabel + QStringLiteral(" · 主图无法读取，跳过"));
            notMade.add(named, QStringLiteral("主图无法读取"));
            continue;
        }
        auto made = submissionBody(buildVideoI2VPrompt(promptName, QString(), rowSettings), padded.image, aspect);
        QByteArray body = co_await std::move(made);
        // Stopped or gone while the frame was drawn or the body made: nothing is sent.
        if (!current())
            co_return;
        const Outcome<VideoSubmission> submitted = co_await settle(client.submitVideo(std::move(body)));
        if (!current())
            co_return;
        if (!submitted.value) {
            // The service's own words and status; a failure of another kind has neither.
            const QString failure = submitted.error ? submitted.error->message : QString();
            const std::optional<int> status = submitted.error ? submitted.error->statusCode : std::nullopt;
            // A refused session would refuse every row after this one too.
            if (status == 401) {
                sessionRefused();
                co_return;
            }
            static const QStringList fatalMarkers = {QStringLiteral("未配置"), QStringLiteral("未部署"),
                                                     QStringLiteral("(404)"), QStringLiteral("(501)")};
            if (std::any_of(fatalMarkers.cbegin(), fatalMarkers.cend(),
                            [&failure](const QString &marker) { return failure.contains(marker); })) {
                end(failure);
                co_return;
            }
            // Failures of the service itself count; two with no accepted
            // submission between them end the run.
            if (!status || *status >= 500) {
                if (++failures >= 2) {
                    end(QStringLiteral("服务暂时不可用，已停止批量出片（成功 ") + QString::number(successes)
                        + QLatin1Char('/') + total + QStringLiteral("）"));
                    co_return;
                }
            }
            notMade.add(named, submitted.reason());
            continue;
        }
        failures = 0;
        m_videoGenId = submitted.value->generationId;
        m_videoTaskId = submitted.value->taskId;
        m_videoReqKey = submitted.value->reqKey;

        const VideoPoll result = co_await pollVideoResult(client, runId, tag + shortLabel + QStringLiteral(" · "));
        if (!current())
            co_return;
        if (result.sessionRefused) {
            sessionRefused();
            co_return;
        }
        if (result.fatal) {
            end(QString());
            co_return;
        }
        // Only a web link is a video; anything else is this product's failure.
        if (result.url && PictureCheck::isWebLink(*result.url)) {
            setVideoResult(*result.url, aspect, madeFor);
            pushVideoHistory(row.offerId, madeFor.name, *result.url, aspect);
            ++successes;
        } else {
            notMade.add(named, result.reason);
        }
    }
    if (!current())
        co_return;
    end(QStringLiteral("批量出片完成 · 成功 ") + QString::number(successes) + QLatin1Char('/') + total
        + QStringLiteral(" 条（见下方历史）") + notMade.appended([](const QStringList &rows, qsizetype all) {
              return rows.join(u'、') + (all > rows.size() ? QStringLiteral("等 %1 条").arg(all) : QString());
          }));
}

VideoTool::BatchMedia::Names VideoTool::productNames(const QString &title, const QString &productName)
{
    // As the single run names the open product: its short title in the
    // prompt, its name in the history.
    const QString prompt = title.isEmpty() ? productName : title;
    const QString history = WorkbenchText::trimSpaces(productName).isEmpty() ? title : productName;
    return {prompt, history};
}

QCoro::Task<VideoTool::BatchMedia> VideoTool::resolveBatchMedia(ProductRow row, BackendClient client)
{
    QPointer<VideoTool> self(this);
    // A picture link becomes a data URL when it downloads; nothing otherwise.
    const auto download = [this](const QString &picture) -> QCoro::Task<std::optional<QString>> {
        if (!picture.startsWith(QLatin1String("http")))
            co_return picture;
        co_return co_await m_services.transport().fetchImageDataURL(picture);
    };

    // The product open on the workbench, with changes not yet saved; not
    // while a collection is out, which puts another product in its place (a
    // row opened for the first time still holds the product left until its
    // own comes in).
    if (row.offerId == m_landing.openOfferId() && !m_services.runs().collectionOut())
        co_return BatchMedia{m_product.productVideoUrl(), videoFrame(), m_shop.shopPreset(),
                             productNames(m_product.title(), m_product.productName())};

    // Its saved state.
    const QMap<QString, WorkbenchSnapshot> &snapshots = m_landing.snapshots();
    const auto saved = snapshots.constFind(row.offerId);
    if (saved != snapshots.constEnd() && (!saved->productVideoUrl.isEmpty() || !saved->uploaded.value(0).isEmpty())) {
        const QString video = saved->productVideoUrl;
        const QString picture = saved->uploaded.value(0);
        const QString shopPreset = saved->shopPreset;
        const BatchMedia::Names names = productNames(saved->title, saved->productName);
        const std::optional<QString> data = co_await download(picture);
        co_return BatchMedia{video, data.value_or(picture), shopPreset, names};
    }

    // Collected anew; nothing of it reaches the workbench.
    if (!row.link.isEmpty()) {
        const Outcome<QJsonObject> collected = co_await settle(client.collectProductLink(row.link));
        const std::optional<QJsonObject> &product = collected.value;
        if (!self)
            co_return {};
        if (product) {
            const QJsonValue sourceVideo = product->value(QLatin1String("sourceVideo"));
            const QString video =
                sourceVideo.isString() ? WorkbenchText::trimSpaces(sourceVideo.toString()) : QString();
            QString picture;
            const QStringList photos = CollectedImages::photoSources(*product);
            if (!photos.isEmpty())
                picture = (co_await download(photos.first())).value_or(QString());
            if (picture.isEmpty() && row.image.startsWith(QLatin1String("http")))
                picture = (co_await download(row.image)).value_or(QString());
            co_return BatchMedia{video, picture, std::nullopt, std::nullopt}; // named by its row
        }
    }

    // The picture link of the list row.
    const std::optional<QString> data = co_await download(row.image);
    co_return BatchMedia{QString(), data.value_or(row.image), std::nullopt, std::nullopt};
}
