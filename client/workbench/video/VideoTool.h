#pragma once

#include "import/ProductRow.h"
#include "service/SignedInSession.h"
#include "workbench/pictures/PictureOrigin.h"
#include "workbench/video/VideoRecords.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>
#include <optional>

class ProductListModel;
class QThreadPool;
class RunLanding;
class RunServices;
class ShopSettings;
class WorkbenchProduct;

// Product videos: the style and aspect of a video, the run for the open
// product and the batch run over the product list with their stages, the
// latest video, the history of videos made or added since the client
// started, and the link actions. The product itself (its photos, name, points
// and own video) is the product's, the SKU pictures the SKU tool's, which the
// page hands on: the tool reads them. The history belongs to no product and
// the draft does not hold it. What the tool has to say goes out as `toast`,
// which the page shows.
//
// Video runs stop through the run counter m_videoRunId: every start and every
// stop adds 1, and a run that finds the counter changed after an await ends at
// once without touching the tool. The task on the service goes on.
class VideoTool : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The video tool belongs to the workbench page.")

    Q_PROPERTY(QString videoStyle READ videoStyle WRITE setVideoStyle NOTIFY videoStyleChanged)
    Q_PROPERTY(QString videoAspect READ videoAspect WRITE setVideoAspect NOTIFY videoAspectChanged)
    Q_PROPERTY(QList<ProductVideo> videoHistory READ videoHistory NOTIFY videoHistoryChanged)
    Q_PROPERTY(bool batchBusy READ batchBusy NOTIFY batchBusyChanged)
    Q_PROPERTY(QString batchStage READ batchStage NOTIFY batchStageChanged)
    Q_PROPERTY(int batchIndex READ batchIndex NOTIFY batchIndexChanged)
    Q_PROPERTY(int batchTotal READ batchTotal NOTIFY batchTotalChanged)
    Q_PROPERTY(bool videoGenBusy READ videoGenBusy NOTIFY videoGenBusyChanged)
    Q_PROPERTY(QString videoStage READ videoStage NOTIFY videoStageChanged)
    Q_PROPERTY(QString videoResultUrl READ videoResultUrl NOTIFY videoResultUrlChanged)
    // The aspect the latest video was made in ("自带" for a product's own
    // video), whatever aspect is chosen now.
    Q_PROPERTY(QString videoResultAspect READ videoResultAspect NOTIFY videoResultUrlChanged)
    // "来自「<name>」" while there is a latest video and it was made for
    // another product than the open one; else empty.
    Q_PROPERTY(QString videoResultFrom READ videoResultFrom NOTIFY videoResultFromChanged)
    // Derived values
    Q_PROPERTY(QString aspectText READ aspectText NOTIFY aspectTextChanged)
    Q_PROPERTY(QString videoFrame READ videoFrame NOTIFY videoFrameChanged)
    Q_PROPERTY(bool hasVideoProduct READ hasVideoProduct NOTIFY videoFrameChanged)
    // The make button answers a press: there is a first frame, or a
    // collection is out (the press then says to wait for it; the pictures on
    // show are not yet the coming product's).
    Q_PROPERTY(bool videoPressable READ videoPressable NOTIFY videoFrameChanged)

public:
    // Made with the other tools (WorkbenchTools), as its child, from the parts they share.
    VideoTool(RunServices &services, const ShopSettings &shop, const RunLanding &landing,
              const WorkbenchProduct &product, const ProductListModel &productList, QObject *parent);

    // The open product's own SKU pictures, whose first is the first frame of
    // a product without photos (none while the SKU pictures on show are
    // another product's); the page hands them on whenever they change.
    void setSkuPictures(QStringList pictures);

    const QString &videoStyle() const { return m_videoStyle; }
    const QString &videoAspect() const { return m_videoAspect; }
    const QList<ProductVideo> &videoHistory() const { return m_videoHistory; }
    bool batchBusy() const { return m_batchBusy; }
    const QString &batchStage() const { return m_batchStage; }
    int batchIndex() const { return m_batchIndex; }
    int batchTotal() const { return m_batchTotal; }
    bool videoGenBusy() const { return m_videoGenBusy; }
    const QString &videoStage() const { return m_videoStage; }
    const QString &videoResultUrl() const { return m_videoResultUrl; }
    const QString &videoResultAspect() const { return m_videoResultAspect; }
    QString videoResultFrom() const { return m_videoResultUrl.isEmpty() ? QString() : m_videoFrom.note(); }
    // The product open now (see PictureOrigin), told whenever it changes
    // (WorkbenchTools); the collections applied under its offer ID are the
    // landing's.
    void setOpenProduct(const QString &offerId, const QString &name);

    void setVideoStyle(QString value);
    void setVideoAspect(QString value);
    void setVideoHistory(QList<ProductVideo> value);
    void setBatchBusy(bool value);
    void setBatchStage(QString value);
    void setBatchIndex(int value);
    void setBatchTotal(int value);
    void setVideoGenBusy(bool value);
    void setVideoStage(QString value);
    // The latest video, made for the product open now in the aspect chosen now.
    void setVideoResultUrl(QString value) { setVideoResult(std::move(value), m_videoAspect); }
    // The latest video, made for the product open now, and the aspect it was made in.
    void setVideoResult(QString url, QString aspect)
    {
        setVideoResult(std::move(url), std::move(aspect), m_videoFrom.openProduct());
    }

    // "9:16 竖版", "1:1 方形" or "16:9 横版"; the first for an aspect that names none.
    QString aspectText() const { return aspectText(m_videoAspect); }
    static QString aspectText(const QString &aspect);
    // What a video is made with, noted when its run starts: the seller may
    // choose another aspect or style, or open another product with a shop
    // preset of its own, while it is made, and the video, its request and its
    // place in the history keep the ones it was asked with.
    struct VideoSettings
    {
        QString aspect;
        QString style;
        QString shopPreset;
    };
    VideoSettings videoSettings() const;
    // The first frame of the open product's video: its first photo that is
    // not empty, else its first SKU picture, else empty.
    QString videoFrame() const;
    bool hasVideoProduct() const { return !videoFrame().isEmpty(); }
    bool videoPressable() const;

    // The selling-point text of a video prompt: the first four points, else `proof`.
    Q_INVOKABLE QString videoPointsText() const;
    // The image-to-video prompt for a product, with the settings chosen now.
    Q_INVOKABLE QString buildVideoI2VPrompt(const QString &name, const QString &points) const
    {
        return buildVideoI2VPrompt(name, points, videoSettings());
    }
    QString buildVideoI2VPrompt(const QString &name, const QString &points, const VideoSettings &settings) const;
    // A data-URL picture letterboxed to a video aspect ("9:16", "1:1", "16:9")
    // as a PNG data URL, upright as its header says (a phone photo's
    // orientation), never scaled; the source unchanged when it is no
    // decodable picture, already fits, or the canvas would pass maxPadPixels.
    QString padImageToAspect(const QString &source, const QString &aspect) const;
    // The same with the margin colour given; safe on any thread.
    static QString padImageToAspect(const QString &source, const QString &aspect, const QColor &margin);
    // What padImageToAspect gives, and whether the source is a picture that
    // cannot be read: a broken file, or one whose header claims a picture its
    // data does not hold. Such a source comes back unchanged as well.
    struct PaddedFrame
    {
        QString image;
        bool unreadable = false;
    };
    static PaddedFrame padFrame(const QString &source, const QString &aspect, const QColor &margin);
    // The margin of letterboxed frames: "#FFF8EF" with the preset "lunebo", else "#F6F3EE".
    QColor frameMarginColor() const;
    static QColor frameMarginColor(const QString &shopPreset);
    // The one thread first frames are drawn on (padFrameAside).
    static QThreadPool *framePool();
    // padFrame on framePool(), awaited by the video runs.
    QCoro::Task<PaddedFrame> padFrameAside(QString source, VideoSettings settings) const;
    static PaddedFrame padFrameWork(QString source, QString aspect, QColor margin);
    static constexpr qint64 maxPadPixels = 40'000'000;
    // The canvas of a picture letterboxed to an aspect and the picture's place
    // on it; nothing when the picture is kept as it is.
    struct PadGeometry
    {
        qint64 pixelWidth = 0;
        qint64 pixelHeight = 0;
        QPoint origin;
    };
    static std::optional<PadGeometry> padGeometry(QSize picture, const QString &aspect);

    // The local clock time "HH:mm".
    static QString clockLabel();
    // Adds a video at the front of the history: one entry per link, newest
    // first, at most maxVideoHistory; an empty link adds nothing. `aspect` is
    // the one the video was made in; a product's own video (`source`) reads "自带".
    void pushVideoHistory(const QString &offerId, const QString &name, const QString &url, const QString &aspect,
                          bool source = false);
    static constexpr qsizetype maxVideoHistory = 30;
    Q_INVOKABLE void saveSourceVideoToHistory();
    // Opens a video link in the browser (http and https links with a host only).
    Q_INVOKABLE void openVideoUrl(const QString &url);
    Q_INVOKABLE void openVideoResult();
    Q_INVOKABLE void copyVideoUrl(const QString &url);
    Q_INVOKABLE void copyVideoResultUrl();

    // Product videos: one for the open product, or one per row of the product
    // list; both stop through cancelVideoGen.
    Q_INVOKABLE void generateProductVideo();
    Q_INVOKABLE void generateBatchVideos();
    Q_INVOKABLE void cancelVideoGen();
    // The end of a status wait: the link of a finished video (possibly empty),
    // or none; `fatal` when the service cannot make videos at all;
    // `sessionRefused` when it no longer accepts the seller's session (401).
    struct VideoPoll
    {
        std::optional<QString> url;
        bool fatal = false;
        bool sessionRefused = false;
        // Why no video came: the service's words for a failed task, or the
        // wait's own ("视频生成较久，已停止等待"); empty when neither has one.
        QString reason;
    };
    // What a video run, single or batch, says when the service refuses the
    // seller's session (401): the run ends there, as every later request
    // would be refused too.
    static const QString sessionRefusedText;
    // What the single run says when its first frame is a picture that cannot
    // be read: nothing is sent, so no video of a broken picture is paid for.
    static const QString unreadableFrameText;
    // A batch row's own video link and its first-frame picture (either may be empty).
    struct BatchMedia
    {
        QString video;
        QString image;
        // The shop preset kept with the row's product, where it has one;
        // otherwise the batch's own.
        std::optional<QString> shopPreset;
        // The names of the product the picture is of, where it is the
        // workbench's or a kept state's, which may be another product than
        // the row's title says (a row opened without a link keeps showing the
        // product left); otherwise the row's label names it.
        struct Names
        {
            QString prompt; // in the video prompt
            QString history; // in the history and under the latest video
        };
        std::optional<Names> names;
    };

signals:
    void toast(const QString &text);
    void videoStyleChanged();
    void videoAspectChanged();
    void videoHistoryChanged();
    void batchBusyChanged();
    void batchStageChanged();
    void batchIndexChanged();
    void batchTotalChanged();
    void videoGenBusyChanged();
    void videoStageChanged();
    void videoResultUrlChanged();
    void videoResultFromChanged();
    void aspectTextChanged();
    void videoFrameChanged();

private:
    // The service client for a new video run; nothing while a run goes, or
    // (after the toast saying why) while a collection is out or nobody is
    // signed in.
    std::optional<BackendClient> videoStartClient();
    // The latest video, made for `madeFor` in `aspect`.
    void setVideoResult(QString url, QString aspect, const PictureOrigin::Product &madeFor);
    // The name a history entry of the open product goes under: the product's
    // name (its short title when it has none), which tells it apart from the
    // other products of the list as the batch's entries are told apart.
    QString historyName() const;
    QCoro::Task<> runProductVideo(QString frame, QString name, QString points, VideoSettings settings,
                                  BackendClient client, int runId, PictureOrigin::Product madeFor);
    QCoro::Task<VideoPoll> pollVideoResult(BackendClient client, int runId, std::optional<QString> tagStage);
    QCoro::Task<> runBatchVideos(QList<ProductRow> rows, VideoSettings settings, BackendClient client, int runId);
    QCoro::Task<BatchMedia> resolveBatchMedia(ProductRow row, BackendClient client);
    // A product's names as the single run takes them from the product open:
    // the short title (else the name) for the prompt, the name (else the
    // short title) for the history.
    static BatchMedia::Names productNames(const QString &title, const QString &productName);
    // The JSON text of a video submission {"prompt", "image", "aspectRatio"},
    // made on a worker thread: the frame is a data URL of tens of megabytes.
    static QCoro::Task<QByteArray> submissionBody(QString prompt, QString frame, QString aspect);

    RunServices &m_services;
    const ShopSettings &m_shop;
    const RunLanding &m_landing;
    const WorkbenchProduct &m_product;
    const ProductListModel &m_productList;
    QStringList m_skuPictures;
    QString m_videoStyle = QStringLiteral("product");
    QString m_videoAspect = QStringLiteral("9:16");
    QList<ProductVideo> m_videoHistory;
    bool m_batchBusy = false;
    QString m_batchStage;
    int m_batchIndex = 0;
    int m_batchTotal = 0;
    bool m_videoGenBusy = false;
    QString m_videoStage;
    QString m_videoResultUrl;
    QString m_videoResultAspect;
    // The product the latest video was made for.
    PictureOrigin m_videoFrom;

    // The task of the run under way, as the service named it.
    QString m_videoGenId;
    QString m_videoTaskId;
    QString m_videoReqKey;
    int m_videoRunId = 0;
};
