#pragma once

#include "service/SignedInSession.h"
#include "workbench/mainimages/MainImageRecords.h"
#include "workbench/product/WorkbenchRecords.h"
#include "workbench/runs/ImageRequest.h"
#include "workbench/runs/PromptContext.h"
#include "workbench/runs/ResultsOut.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

class RunGuard;
class RunLanding;
class RunServices;
class ShopSettings;
class WorkbenchProduct;

// The platform main images: the settings of their generation, the shot set of
// the platform and preset, one shot or the whole set made with its queue and
// history, the canvas's pictures, photo upload and the package export.
//
// The results themselves (generated, newShots, activeShot, the canvas and
// compare modes) and the photos (uploaded, refIndex) are the product's fields:
// they live on the product (WorkbenchProduct), which the page saves per
// product; the tool reads and writes them there. Its own settings belong to no
// product. What the tool has to say goes out as `toast`, and results or photos
// worth saving as `draftChanged`: the page shows the one and saves the draft
// on the other.
//
// As on the page, every setter stores the value and announces it, also when it
// is unchanged, and every derived value announces itself when an input does.
class MainImageTool : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The main-image tool belongs to the workbench page.")

    // Settings a person picks
    Q_PROPERTY(QString mainRatio READ mainRatio WRITE setMainRatio NOTIFY mainRatioChanged)
    Q_PROPERTY(bool withText READ withText WRITE setWithText NOTIFY withTextChanged)
    Q_PROPERTY(int refStrength READ refStrength WRITE setRefStrength NOTIFY refStrengthChanged)
    Q_PROPERTY(bool tkUGC READ tkUGC WRITE setTkUGC NOTIFY tkUGCChanged)
    Q_PROPERTY(QString refKeep READ refKeep WRITE setRefKeep NOTIFY refKeepChanged)
    Q_PROPERTY(QString customPrompt READ customPrompt WRITE setCustomPrompt NOTIFY customPromptChanged)
    Q_PROPERTY(bool batchAnchor READ batchAnchor WRITE setBatchAnchor NOTIFY batchAnchorChanged)
    Q_PROPERTY(QString filmTab READ filmTab WRITE setFilmTab NOTIFY filmTabChanged)
    // The queue of the last whole-set run and the generation history
    Q_PROPERTY(QList<GenQueueItem> genQueue READ genQueue NOTIFY genQueueChanged)
    Q_PROPERTY(QList<GenBatch> genHistory READ genHistory NOTIFY genHistoryChanged)
    Q_PROPERTY(QList<KeepOption> keepOptions READ keepOptions CONSTANT)
    // Derived values
    Q_PROPERTY(QList<Shot> shots READ shots NOTIFY shotsChanged)
    Q_PROPERTY(int mainCount READ mainCount NOTIFY shotsChanged)
    Q_PROPERTY(Shot curShot READ curShot NOTIFY curShotChanged)
    Q_PROPERTY(bool isDomesticFive READ isDomesticFive NOTIFY shotsChanged)
    Q_PROPERTY(QString filmstripHint READ filmstripHint NOTIFY shotsChanged)
    Q_PROPERTY(KeepOption keepObj READ keepObj NOTIFY keepObjChanged)
    Q_PROPERTY(QString refStrengthWord READ refStrengthWord NOTIFY refStrengthWordChanged)
    // The canvas's pictures: the chosen reference photo, the active shot's
    // result, and the one its card shows in the canvas mode.
    Q_PROPERTY(QString refSrc READ refSrc NOTIFY refSrcChanged)
    Q_PROPERTY(QString resultSrc READ resultSrc NOTIFY resultSrcChanged)
    Q_PROPERTY(QString canvasSrc READ canvasSrc NOTIFY canvasSrcChanged)
    // Whether the canvas has a picture to show (its source may still be on its way to canvasSrc).
    Q_PROPERTY(bool canvasHasPicture READ canvasHasPicture NOTIFY canvasSrcChanged)

public:
    // Made with the other tools (WorkbenchTools), as its child, from the parts they share.
    MainImageTool(RunServices &services, const PromptContext &prompts, const ShopSettings &shop, RunLanding &landing,
                  WorkbenchProduct &product, QObject *parent);

    const QString &mainRatio() const { return m_mainRatio; }
    bool withText() const { return m_withText; }
    int refStrength() const { return m_refStrength; }
    bool tkUGC() const { return m_tkUGC; }
    const QString &refKeep() const { return m_refKeep; }
    // The seller's extra requirement; every tool's prompt takes it.
    const QString &customPrompt() const { return m_customPrompt; }
    bool batchAnchor() const { return m_batchAnchor; }
    const QString &filmTab() const { return m_filmTab; }
    const QList<GenQueueItem> &genQueue() const { return m_genQueue; }
    const QList<GenBatch> &genHistory() const { return m_genHistory; }

    void setMainRatio(QString value);
    void setWithText(bool value);
    void setRefStrength(int value);
    void setTkUGC(bool value);
    void setRefKeep(QString value);
    void setCustomPrompt(QString value);
    void setBatchAnchor(bool value);
    void setFilmTab(QString value);
    void setGenQueue(QList<GenQueueItem> value);
    void setGenHistory(QList<GenBatch> value);

    // The preset tables.
    static const QList<Shot> &defaultShots();
    static const QList<Shot> &domesticShots();
    static const QList<Shot> &tiktokShots();
    static const QList<KeepOption> &keepOptions();
    // The shot set of a platform key and a shop preset.
    static const QList<Shot> &shotsFor(const QString &platform, const QString &preset);
    // Each shot's key and sub in order: a text that changes exactly when the set does.
    static QString signatureOf(const QList<Shot> &set);

    // Derived values.
    const QList<Shot> &shots() const;
    int mainCount() const { return int(shots().size()); }
    Shot curShot() const;
    QString shotSignature() const;
    bool isDomesticFive() const;
    QString filmstripHint() const;
    KeepOption keepObj() const;
    // The settings every tool's prompt and image request take.
    MainImageSettings sharedSettings() const { return {m_refStrength, keepObj(), m_tkUGC, m_customPrompt}; }
    QString refStrengthWord() const;
    // What the views show (WorkbenchProduct::uploadedView): the photo
    // refIndex names, or empty.
    QString refSrc() const;
    // The active shot's generated picture, or empty.
    QString resultSrc() const;
    // The material mode shows the reference photo; the others the result,
    // or the reference photo while the shot has none.
    QString canvasSrc() const;
    bool canvasHasPicture() const;

    // True when the shot set of `platform` and `preset` differs from the one shown.
    bool changesShotSet(const QString &platform, const QString &preset) const;
    // True when the shot set may change for `change` (e.g. "切换到「TikTok」"),
    // clearing the main images: none is being made for the product open, from
    // its press on (else the toast says to wait), and none is generated or the seller chose to go
    // on (Questions).
    bool mayChangeShotSet(const QString &change);
    // Clears the product's main images and shows the first shot.
    Q_INVOKABLE void resetBatch();

    // Makes photo `index` the reference and shows it on the canvas; an index
    // outside the photos changes nothing.
    Q_INVOKABLE void selectRef(int index);
    // Makes shot `index` the active one, shown as its result when it has one
    // and as the material when not.
    Q_INVOKABLE void selectShot(int index);
    // Photos from disk, held as data URLs. The files are read and made into
    // text on a worker; the photos join the product they were chosen for
    // (its kept state when it has been left meanwhile).
    Q_INVOKABLE void uploadImages();

    // The request body of a main image: the twelve keys with this tool's
    // ratio and text switch.
    ImagePayload mainPayload(const QString &prompt, const QStringList &refs, int batchIndex, int batchTotal) const;

    // Where a result made for a product went (RunGuard tells the rules).
    enum class Landing {
        Failed, // no result: no prompt, a failed request or a reply without an image
        Live, // into the workbench fields: its product is open
        Stored, // into the snapshot of its product, which is not open; the draft is saved
        Dropped, // nowhere: a collection replaced its product since, or it belonged to no product of the list
        Unreadable, // nothing asked: the reference photo is a picture that does not decode whole
        NotSent, // nothing asked: refused at the till (a collection out, its product gone, its set stopped)
    };
    // What a run says when its reference photo is broken (PhotoCheck): no
    // image is asked for, so none made of a half-grey photo is paid for.
    static const QString unreadableReferenceText;
    // What the upload says when a collection is out: the product it would
    // add to is about to be replaced, or left for the one open before.
    static const QString uploadDuringCollectionText;
    // The main images being made for the product open now, as it is (not
    // one a collection has replaced since): what replacing a product in no
    // row would drop when they come, which the page names before it asks.
    // Only those asked of the service count: a shot still having its photo
    // checked is refused at the till if the product goes.
    qsizetype imagesUnderWayForOpenProduct() const { return m_shotsOut.count(); }
    // What became of one shot, and what its request failed with, if it did
    // (Outcome::failure): told as every run tells a failure, in the
    // service's words where it gave some (BackendError::textFor).
    struct ShotEnd
    {
        ShotEnd(Landing landing, std::exception_ptr failure = nullptr) : landing(landing), failure(std::move(failure))
        {
        }
        Landing landing;
        std::exception_ptr failure;
    };
    // One shot: its photo checked, its body made, then sent if it passes the
    // till (RunServices::mayStillSend) with `wanted` (false once its set run
    // was stopped) and its product still having a place for it.
    QCoro::Task<ShotEnd> genShot(int index, int batchIndex, int batchTotal, BackendClient client, QString anchor,
                                 std::function<bool()> wanted);
    // Stores main image `index` for the product the guard noted, by the rules of RunGuard.
    Landing landMainImage(const RunGuard &guard, int index, const QString &source);
    Q_INVOKABLE void generateOne(int index);
    Q_INVOKABLE void generateAll();
    void markQueue(int index, const QString &status);
    // Puts a batch at the front of the generation history, keeping the newest
    // 12. Its pictures then give way to thumbnails (made on a worker thread),
    // which is all the history shows.
    void addHistory(const GenBatch &batch);
    // Stops the whole-set run's queue for the page's stopSetRun: its items not
    // yet started become "stopped"; gives the message of what was done.
    QString stopWholeSet();
    // "整套主图已停止：已完成 k/n 张", counted over the queue as it stands.
    QString wholeSetStopped() const;

    // A data-URL picture as a PNG data URL at most historyThumbnailSide
    // pixels on its longer side (twice the 34 points the history shows, for
    // sharp HiDPI screens); the source itself when it is no picture, too large
    // to decode, or no longer than its thumbnail. Safe on any thread.
    static QString historyThumbnail(const QString &source);
    static constexpr int historyThumbnailSide = 68;

    // The generated main images into a new folder.
    Q_INVOKABLE void exportPackage();

signals:
    void toast(const QString &text);
    // The product's results or photos changed, or those kept for it: the
    // draft is to be saved.
    void draftChanged();
    void mainRatioChanged();
    void withTextChanged();
    void refStrengthChanged();
    void tkUGCChanged();
    void refKeepChanged();
    void customPromptChanged();
    void batchAnchorChanged();
    void filmTabChanged();
    void genQueueChanged();
    void genHistoryChanged();

    void shotsChanged();
    void curShotChanged();
    void keepObjChanged();
    void refStrengthWordChanged();
    void refSrcChanged();
    void resultSrcChanged();
    void canvasSrcChanged();

private:
    void announceDerivedValues();
    QCoro::Task<> addPhotos(QStringList files);
    // False, said in the toast, while a collection is out.
    bool collectionAllowsUpload();
    QCoro::Task<> runOne(int target, BackendClient client, QString anchor, quint64 run);
    // The toast of a main image that came when its product had no place for
    // it any more (Landing::Dropped): the seller is told it was made and not
    // kept, and why. `sub` names the shot, `productName` the product it was for.
    QString notKeptText(const RunGuard &guard, const QString &sub, const QString &productName) const;
    // The shot set's `sub` of shot `index`; "主图" when the set has no such shot.
    QString shotSub(int index) const;
    QCoro::Task<> runAll(int count, BackendClient client, quint64 run);
    void thumbnailHistoryBatch(const GenBatch &batch);

    RunServices &m_services;
    const PromptContext &m_prompts;
    const ShopSettings &m_shop;
    RunLanding &m_landing;
    WorkbenchProduct &m_product;
    QString m_mainRatio = QStringLiteral("1:1");
    bool m_withText = true;
    int m_refStrength = 72;
    bool m_tkUGC = false;
    QString m_refKeep = QStringLiteral("product");
    QString m_customPrompt;
    bool m_batchAnchor = true;
    QString m_filmTab = QStringLiteral("strip");
    QList<GenQueueItem> m_genQueue;
    QList<GenBatch> m_genHistory;
    // The set run the queue was made for.
    quint64 m_genQueueRun = 0;
    // The shots out, each counting while it is the open product's own.
    ResultsOut m_shotsOut;
    // The shots from their press until they land or are dropped, counted the
    // same way: a one-shot run goes on when its product is left, so its
    // product opened again finds it here before it is sent.
    ResultsOut m_shotsPressed;
};
