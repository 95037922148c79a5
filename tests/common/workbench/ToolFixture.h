// The workbench's tools built as the page builds them (WorkbenchTools) but
// without the page, for a tool's tests. Published under the names the page
// gives them, so a tool's panels are shown over it (PanelTestFrame.qml) as
// over the page.
#pragma once

#include "workbench/tools/WorkbenchTools.h"

#include <QList>
#include <QObject>
#include <QString>

class PromptEngine;
class SignedInSession;

// The tools and the parts they share (WorkbenchTools says what each is), made
// and wired as the page makes them, over `session` (the tests' shared one).
// The last toast of the services or of any tool is the fixture's, as it is
// the page's; a tool's draftChanged is counted (the page saves the draft then).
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
    Q_PROPERTY(QList<ToolRow> tools READ tools CONSTANT)
    Q_PROPERTY(QString toast READ toast NOTIFY toastChanged)

public:
    explicit ToolFixture(SignedInSession *session, QObject *parent = nullptr);
    ~ToolFixture() override;

    // The parts.
    WorkbenchTools &workbenchTools() const { return *m_tools; }
    WorkbenchAccount *account() const { return m_tools->account(); }
    ProductListModel *productList() const { return m_tools->productList(); }
    RunLanding &landing() const { return m_tools->landing(); }
    ImageRuns *runs() const { return m_tools->runs(); }
    WorkbenchProduct *product() const { return m_tools->product(); }
    ShopSettings &shop() const { return m_tools->shop(); }
    RunServices &services() const { return m_tools->services(); }
    const PromptContext &prompts() const { return m_tools->prompts(); }
    void usePromptEngine(PromptEngine &engine) { m_tools->services().usePromptEngine(engine); }

    // The tools, and the table of them.
    MainImageTool *mainImages() const { return m_tools->mainImages(); }
    PosterTool *poster() const { return m_tools->poster(); }
    CopyTool *copy() const { return m_tools->copy(); }
    DetailTool *detail() const { return m_tools->detail(); }
    SkuTool *sku() const { return m_tools->sku(); }
    VideoTool *video() const { return m_tools->video(); }
    template<class Tool>
    Tool *tool() const
    {
        return m_tools->tool<Tool>();
    }
    const QList<ToolRow> &tools() const { return m_tools->table(); }

    // The product open now, as the page opens it: its offer ID (empty for one
    // not in the product list), told to the tools that name it.
    const QString &currentOfferId() const { return m_tools->openOfferId(); }
    void setCurrentOfferId(QString offerId) { m_tools->setOpenOfferId(std::move(offerId)); }

    const QString &toast() const { return m_toast; }
    void setToast(QString text);
    // How often a tool said that the draft keeps some of its state anew.
    int draftChanges() const { return m_draftChanges; }

signals:
    void toastChanged();

private:
    WorkbenchTools *m_tools;
    QString m_toast;
    int m_draftChanges = 0;
};
