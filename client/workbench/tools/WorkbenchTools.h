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
#include "workbench/product/ShopSettings.h"
#include "workbench/sku/SkuTool.h"
#include "workbench/tools/ToolRow.h"
#include "workbench/video/VideoTool.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class PromptEngine;
class SignedInSession;

// The workbench's tools and the parts they share, made and wired once: the
// page owns one (WorkbenchModel), and so does a tool's test (ToolFixture).
//
// The parts, made first, each from the ones before it:
//   account      the seller's points, reloaded after a run
//   productList  the products of the list, whose titles a result that went
//                elsewhere names
//   landing      where a run's result lands: the product open, the state kept
//                for the others, the collections applied
//   runs         the one `generating` flag and its progress
//   shop         the marketplace, the shop preset, the composition
//   product      the product worked on, whose kept state holds the
//                marketplace and preset its main images were made for
//   services     the session's client, the picture downloads, the prompt
//                engine, the check before an image run
//   prompts      the prompt context and image request body, which read the
//                main-image tool's settings
// then the tools, one row of the table each (the constructor), in the left
// rail's order. Every tool's toast and the services' come out as `toast`, and
// a tool's draftChanged (its state in the draft changed) as `draftChanged`; a
// tool that names the product its results are for (setOpenProduct) is told
// the product open whenever it or its name changes.
class WorkbenchTools : public QObject
{
    Q_OBJECT

public:
    // Every service call that needs the seller goes through `session`.
    explicit WorkbenchTools(SignedInSession *session, QObject *parent = nullptr);
    ~WorkbenchTools() override;

    // The parts.
    WorkbenchAccount *account() const { return m_account; }
    ProductListModel *productList() const { return m_productList; }
    RunLanding &landing() const { return *m_landing; }
    ImageRuns *runs() const { return m_runs; }
    WorkbenchProduct *product() const { return m_product; }
    ShopSettings &shop() const { return *m_shop; }
    RunServices &services() const { return *m_services; }
    const PromptContext &prompts() const { return m_prompts; }

    // The tools.
    MainImageTool *mainImages() const { return m_mainImages; }
    SkuTool *sku() const { return m_sku; }
    DetailTool *detail() const { return m_detail; }
    VideoTool *video() const { return m_video; }
    CopyTool *copy() const { return m_copy; }
    PosterTool *poster() const { return m_poster; }
    // The tool of that class, found in the table.
    template<class Tool>
    Tool *tool() const
    {
        for (const ToolRow &row : m_table)
            if (auto *found = qobject_cast<Tool *>(row.tool))
                return found;
        return nullptr;
    }

    // The table of tools, a row each, in the left rail's order.
    const QList<ToolRow> &table() const { return m_table; }

    // The product open now: its offer ID, empty for one not in the product
    // list. Setting it tells the tools that name it.
    const QString &openOfferId() const { return m_landing->openOfferId(); }
    void setOpenOfferId(QString offerId);

signals:
    void toast(const QString &text);
    void draftChanged();

private:
    // One row of the table: the tool joins it with its key, label and panels,
    // and is wired as the class comment says.
    template<class Tool>
    Tool *add(ToolRow row, Tool *tool);
    void tellOpenProduct();

    WorkbenchAccount *m_account;
    ProductListModel *m_productList;
    RunLanding *m_landing;
    ImageRuns *m_runs;
    ShopSettings *m_shop;
    WorkbenchProduct *m_product;
    RunServices *m_services;
    PromptContext m_prompts;
    QList<ToolRow> m_table;
    // The tools that name the product open, told it by tellOpenProduct.
    QList<std::function<void()>> m_openProductTold;
    MainImageTool *m_mainImages;
    SkuTool *m_sku;
    DetailTool *m_detail;
    VideoTool *m_video;
    CopyTool *m_copy;
    PosterTool *m_poster;
};
