// A workbench tool built on its own, from what it uses, the way the page
// builds it but without the page: what every tool stands on is made once,
// each tool only when a test first asks for it, from the parts its
// constructor takes. Published under the names the page gives them, so a
// tool's panels are shown over it (PanelTestFrame.qml) as over the page.
#pragma once

#include "workbench/account/WorkbenchAccount.h"
#include "workbench/copy/CopyTool.h"
#include "workbench/detail/DetailTool.h"
#include "workbench/mainimages/MainImageTool.h"
#include "workbench/poster/PosterTool.h"
#include "workbench/product/WorkbenchProduct.h"
#include "workbench/productlist/ProductListModel.h"
#include "workbench/runs/ImageRuns.h"
#include "workbench/runs/PromptContext.h"
#include "workbench/runs/RunLanding.h"
#include "workbench/runs/RunServices.h"
#include "workbench/runs/ShopSettings.h"
#include "workbench/sku/SkuTool.h"
#include "workbench/video/VideoTool.h"

#include <QObject>
#include <QString>

class PromptEngine;
class SignedInSession;

// What a tool is made from, as the page holds it:
//   the session        every service call that needs the seller (the tests' shared one)
//   account            the seller's points, reloaded after a run
//   productList        the products of the list, whose titles a result that
//                      went elsewhere names
//   landing            where a run's result lands: the product open, the state
//                      kept for the others, the collections applied
//   runs               the one `generating` flag and its progress
//   product            the product worked on
//   shop               the marketplace, the shop preset, the composition
//   services           the session's client, the picture downloads, the prompt
//                      engine, the check before an image run
//   prompts            the prompt context and image request body
// The last toast of the services or of any tool made is the fixture's, as it
// is the page's; a tool's draftChanged is counted (the page saves the draft then).
class ToolFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ImageRuns *runs READ runs CONSTANT)
    Q_PROPERTY(WorkbenchProduct *product READ product CONSTANT)
    Q_PROPERTY(ProductListModel *productList READ productList CONSTANT)
    Q_PROPERTY(WorkbenchAccount *account READ account CONSTANT)
    Q_PROPERTY(MainImageTool *mainImages READ mainImages CONSTANT)
    Q_PROPERTY(PosterTool *poster READ poster CONSTANT)
    Q_PROPERTY(CopyTool *copy READ copy CONSTANT)
    Q_PROPERTY(DetailTool *detail READ detail CONSTANT)
    Q_PROPERTY(SkuTool *sku READ sku CONSTANT)
    Q_PROPERTY(VideoTool *video READ video CONSTANT)
    Q_PROPERTY(QString toast READ toast NOTIFY toastChanged)

public:
    explicit ToolFixture(SignedInSession *session, QObject *parent = nullptr);
    ~ToolFixture() override;

    // The parts.
    WorkbenchAccount *account() const { return m_account; }
    ProductListModel *productList() const { return m_productList; }
    RunLanding &landing() const { return *m_landing; }
    ImageRuns *runs() const { return m_runs; }
    WorkbenchProduct *product() const { return m_product; }
    ShopSettings &shop() const { return *m_shop; }
    RunServices &services() const { return *m_services; }
    const PromptContext &prompts() const { return m_prompts; }
    void usePromptEngine(PromptEngine &engine) { m_services->usePromptEngine(engine); }

    // The tools, each made on first use. The prompt context reads the
    // main-image tool's settings, so any tool's run makes that one too; the
    // video tool follows the SKU pictures, so it makes the SKU tool first.
    MainImageTool *mainImages();
    PosterTool *poster();
    CopyTool *copy();
    DetailTool *detail();
    SkuTool *sku();
    VideoTool *video();

    // The product open now, as the page opens it: its offer ID (empty for one
    // not in the product list), told to the tools that name it.
    const QString &currentOfferId() const { return m_landing->openOfferId(); }
    void setCurrentOfferId(QString offerId);

    const QString &toast() const { return m_toast; }
    void setToast(QString text);
    // How often a tool said that the draft keeps some of its state anew.
    int draftChanges() const { return m_draftChanges; }

signals:
    void toastChanged();

private:
    template<class Tool>
    Tool *made(Tool *tool);
    void tellOpenProduct();

    WorkbenchAccount *m_account;
    ProductListModel *m_productList;
    RunLanding *m_landing;
    ImageRuns *m_runs;
    WorkbenchProduct *m_product;
    ShopSettings *m_shop;
    RunServices *m_services;
    PromptContext m_prompts;
    MainImageTool *m_mainImages = nullptr;
    PosterTool *m_poster = nullptr;
    CopyTool *m_copy = nullptr;
    DetailTool *m_detail = nullptr;
    SkuTool *m_sku = nullptr;
    VideoTool *m_video = nullptr;
    QString m_toast;
    int m_draftChanges = 0;
};
