#pragma once

#include "service/SignedInSession.h"
#include "workbench/pictures/PictureOrigin.h"
#include "workbench/detail/DetailRecords.h"
#include "workbench/runs/ResultsOut.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>

class PromptContext;
class RunLanding;
class RunServices;
class ShopSettings;
class WorkbenchProduct;

// The detail page: its five modules, planned line by line (by the plan
// button, by a set run, or typed by the seller), made one after another by
// the set run with the first as the style anchor of the rest, then stacked
// into the long image, and its export. Beside them the product's own detail
// images from the last collection. The draft holds none of it. The plan, the
// results and the collected detail images stay when another product is
// opened: they remain those of the product the plan or the run was made for
// and of the product collected (detailPlanFrom, detailResultFrom and
// detailSourceFrom name them, and the long image's export is named after its
// product). A set run never makes one product's modules from another's plan. The product's texts and photos are the product's (WorkbenchProduct).
// What the tool has to say goes out as `toast`, which the page shows.
class DetailTool : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The detail tool belongs to the workbench page.")

    Q_PROPERTY(QList<DetailTile> detailGen READ detailGen NOTIFY detailGenChanged)
    Q_PROPERTY(QList<DetailQueueItem> detailQueue READ detailQueue NOTIFY detailQueueChanged)
    Q_PROPERTY(QString detailLongImage READ detailLongImage NOTIFY detailLongImageChanged)
    Q_PROPERTY(QVariantMap detailPlan READ detailPlanView NOTIFY detailPlanChanged)
    Q_PROPERTY(bool detailPlanBusy READ detailPlanBusy NOTIFY detailPlanBusyChanged)
    Q_PROPERTY(QString detailViewMode READ detailViewMode WRITE setDetailViewMode NOTIFY detailViewModeChanged)
    Q_PROPERTY(double detailSliderPct READ detailSliderPct WRITE setDetailSliderPct NOTIFY detailSliderPctChanged)
    Q_PROPERTY(QStringList sourceDetailImages READ sourceDetailImages NOTIFY sourceDetailImagesChanged)
    Q_PROPERTY(QList<DetailModule> detailModules READ detailModules CONSTANT)
    // "来自「<name>」" while there are results (the collected detail images)
    // and they are not the open product's; else empty.
    Q_PROPERTY(QString detailResultFrom READ detailResultFrom NOTIFY detailFromChanged)
    Q_PROPERTY(QString detailSourceFrom READ detailSourceFrom NOTIFY detailFromChanged)
    // "来自「<name>」" while the plan has a line and was made for another
    // product than the open one; else empty.
    Q_PROPERTY(QString detailPlanFrom READ detailPlanFrom NOTIFY detailFromChanged)

public:
    // Made with the other tools (WorkbenchTools), as its child, from the parts they share.
    DetailTool(RunServices &services, const PromptContext &prompts, const ShopSettings &shop, RunLanding &landing,
               const WorkbenchProduct &product, QObject *parent);

    const QList<DetailTile> &detailGen() const { return m_detailGen; }
    const QList<DetailQueueItem> &detailQueue() const { return m_detailQueue; }
    const QString &detailLongImage() const { return m_detailLongImage; }
    const QMap<QString, QString> &detailPlan() const { return m_detailPlan; }
    QVariantMap detailPlanView() const;
    bool detailPlanBusy() const { return m_detailPlanBusy; }
    const QString &detailViewMode() const { return m_detailViewMode; }
    double detailSliderPct() const { return m_detailSliderPct; }
    const QStringList &sourceDetailImages() const { return m_sourceDetailImages; }
    // The five modules in the order they are made.
    static const QList<DetailModule> &detailModules();
    QString detailResultFrom() const;
    QString detailSourceFrom() const;
    QString detailPlanFrom() const;
    // The product open now (see PictureOrigin), told whenever it changes
    // (WorkbenchTools); the collections applied under its offer ID are the
    // landing's.
    void setOpenProduct(const QString &offerId, const QString &name);

    void setDetailGen(QList<DetailTile> value);
    void setDetailQueue(QList<DetailQueueItem> value);
    void setDetailLongImage(QString value);
    // The plan, made for the product open now.
    void setDetailPlan(QMap<QString, QString> value) { setDetailPlan(std::move(value), m_planFrom.openProduct()); }
    void setDetailPlanBusy(bool value);
    void setDetailViewMode(QString value);
    void setDetailSliderPct(double value);
    void setSourceDetailImages(QStringList value);

    // One line of the plan, as the plan panel edits it. A line typed into a
    // plan without any is the open product's plan.
    Q_INVOKABLE QString detailPlanText(const QString &key) const { return m_detailPlan.value(key); }
    Q_INVOKABLE void setDetailPlanText(const QString &key, const QString &text);

    // A collection replaced the product: the results made for it go and the
    // new product's own detail images come in, shown when there are any.
    void takeCollected(QStringList sourceImages);
    // The set run was stopped: the modules not yet started become "stopped".
    // Gives how many are done.
    qsizetype stopQueue();
    // The module pictures being made that still have their place in the
    // results, which a collection would empty: the page names them before it asks.
    qsizetype imagesUnderWay() const { return m_imagesOut.count(); }

    // The non-blank texts of a plan reply's "modules" object, by key (any key);
    // nothing when there is none.
    static std::optional<QMap<QString, QString>> parsePlanModules(const QString &text);
    // A module's brief: its plan line when not blank, else its fixed sentence.
    Q_INVOKABLE QString detailBrief(const QString &key) const;
    // The plan prompt: of the plan button, or (`forSetRun`) of the set run.
    QString detailPlanPrompt(bool forSetRun) const;
    // The plan button: asks the text endpoint for the five module briefs.
    Q_INVOKABLE void planDetail();
    // The set run's own plan; empty when there is none. Never shows a message.
    QCoro::Task<QMap<QString, QString>> planDetailPage(BackendClient client);
    // The detail-page set: plan, five module pictures, long image.
    Q_INVOKABLE void generateDetailSet();
    void markDetailQueue(const QString &key, const QString &status);

    // The long detail image: the tiles of detailGen that are data-URL pictures
    // no taller than PictureCheck::maxDetailTallness, each scaled to
    // detailLongWidth and stacked top down on white, as a PNG data URL; empty
    // when no tile is such a picture. Made on a worker; gives the number of
    // tiles the image holds (0, and nothing set, when detailGen changed meanwhile).
    QCoro::Task<int> composeDetailLong();
    struct DetailLong
    {
        QString dataUrl;
        int tiles = 0;
    };
    static DetailLong composeDetailLongWork(const QStringList &sources);
    static constexpr int detailLongWidth = 800;
    Q_INVOKABLE void exportDetailLong();

signals:
    void toast(const QString &text);
    void detailGenChanged();
    void detailQueueChanged();
    void detailLongImageChanged();
    void detailPlanChanged();
    void detailPlanBusyChanged();
    void detailViewModeChanged();
    void detailSliderPctChanged();
    void sourceDetailImagesChanged();
    void detailFromChanged();

private:
    QCoro::Task<> runPlanDetail(QString prompt, BackendClient client, PictureOrigin::Product madeFor);
    // The plan, made for `madeFor` (the product open when its run began).
    void setDetailPlan(QMap<QString, QString> value, const PictureOrigin::Product &madeFor);
    // A module's brief from `plan`: its line when not blank, else its fixed sentence.
    QString moduleBrief(const QMap<QString, QString> &plan, const QString &key) const;
    // Some line of the plan is not blank.
    bool detailPlanHasLines() const;
    QCoro::Task<> runDetailSet(BackendClient client, quint64 run);
    // Every detail module has a plan line that is not blank.
    bool detailPlanComplete() const;
    // Whether a plan has a line for every module.
    static bool planComplete(const QMap<QString, QString> &plan);
    // Puts a set run's plan, made for `madeFor`, into the plan lines: the
    // whole plan while no line has text, else only into the lines that are
    // blank or missing.
    void fillDetailPlan(const QMap<QString, QString> &planned, const PictureOrigin::Product &madeFor);

    RunServices &m_services;
    const PromptContext &m_prompts;
    const ShopSettings &m_shop;
    RunLanding &m_landing;
    const WorkbenchProduct &m_product;
    QList<DetailTile> m_detailGen;
    QList<DetailQueueItem> m_detailQueue;
    QString m_detailLongImage;
    QMap<QString, QString> m_detailPlan;
    bool m_detailPlanBusy = false;
    QString m_detailViewMode = QStringLiteral("result");
    double m_detailSliderPct = 50.0;
    QStringList m_sourceDetailImages;
    // The product of the results (the open one when the set run started)
    // and that of the collected detail images.
    PictureOrigin m_resultFrom;
    PictureOrigin m_sourceFrom;
    // The product the plan was made (or first typed) for.
    PictureOrigin m_planFrom;
    // How often the results were emptied (a collection, a new set run): a
    // result of a run started before has no place.
    quint64 m_resultResets = 0;
    ResultsOut m_imagesOut;
};
