#pragma once

#include "import/ProductRow.h"
#include "prompt/PromptEngine.h"
#include "service/BackendClient.h"
#include "service/SignedInSession.h"
#include "workbench/draft/DraftStore.h"
#include "workbench/model/PageRecords.h"
#include "workbench/product/WorkbenchRecords.h"
#include "workbench/product/WorkbenchSnapshot.h"
#include "workbench/tools/WorkbenchTools.h"

#include <QByteArray>
#include <chrono>
#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>
#include <exception>
#include <memory>
#include <optional>

struct ImageRequest;
struct ImagePayload;
class RunGuard;

// The workbench page's object: the QObject its QML reads, not a Qt item model.
// It owns the tools and the parts they share, made and wired together
// (WorkbenchTools), publishes them under its names, shows their toasts and
// saves the draft when a tool's state in it changes; and holds what is the
// page's own: the tool on screen, the product switching, collection, the
// sheet import and the draft. Created once at launch and kept for the life of
// the process, on the main thread.
//
// Every published field is a property whose setter stores the value and then
// emits its change signal, also when the value is unchanged. An in-place change
// of a list or map (append, store under a key, change one item) is one
// assignment: change the member, then emit its signal once. Derived values are
// properties too; their signals follow every change of an input.
//
// Views write only the fields a person types into or picks (the properties
// with WRITE); results, busy flags, progress, queues, history and the account
// are read-only to them and change through the invokables and the C++ setters.
class WorkbenchModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The workbench model is created by the application at launch.")

    // Shop and product settings
    Q_PROPERTY(QString platform READ platform NOTIFY platformChanged)
    Q_PROPERTY(QString shopPreset READ shopPreset NOTIFY shopPresetChanged)
    Q_PROPERTY(QString comp READ comp NOTIFY compChanged)
    // The toast: the last short message of the page or of any tool
    Q_PROPERTY(QString toast READ toast NOTIFY toastChanged)
    // Collection, account, product list and navigation
    Q_PROPERTY(QString linkInput READ linkInput WRITE setLinkInput NOTIFY linkInputChanged)
    Q_PROPERTY(bool collecting READ collecting NOTIFY collectingChanged)
    Q_PROPERTY(WorkbenchAccount *account READ account CONSTANT)
    Q_PROPERTY(ProductListModel *productList READ productList CONSTANT)
    Q_PROPERTY(bool productListOpen READ productListOpen WRITE setProductListOpen NOTIFY productListOpenChanged)
    Q_PROPERTY(QString currentOfferId READ currentOfferId NOTIFY currentOfferIdChanged)
    // True while the draft read at launch is not in yet.
    Q_PROPERTY(bool draftLoading READ draftLoading NOTIFY draftLoadingChanged)
    // The table of tools (WorkbenchTools::table): the left rail's rows and
    // each tool's panels.
    Q_PROPERTY(QList<ToolRow> tools READ tools CONSTANT)
    // The tool on screen, by its key.
    Q_PROPERTY(QString activeTool READ activeTool NOTIFY activeToolChanged)

    // The state every image run shares: `generating` and its progress.
    Q_PROPERTY(ImageRuns *runs READ runs CONSTANT)
    // The tools' own objects.
    Q_PROPERTY(MainImageTool *mainImages READ mainImages CONSTANT)
    Q_PROPERTY(PosterTool *poster READ poster CONSTANT)
    // The product being worked on: what a snapshot holds of it.
    Q_PROPERTY(WorkbenchProduct *product READ product CONSTANT)
    Q_PROPERTY(CopyTool *copy READ copy CONSTANT)
    Q_PROPERTY(DetailTool *detail READ detail CONSTANT)
    Q_PROPERTY(SkuTool *sku READ sku CONSTANT)
    Q_PROPERTY(VideoTool *video READ video CONSTANT)

    // Platform tabs and preset tables
    Q_PROPERTY(QList<PlatformTab> platforms READ platforms CONSTANT)

    // Derived values
    Q_PROPERTY(bool luneboActive READ luneboActive NOTIFY luneboActiveChanged)
    Q_PROPERTY(bool isTikTok READ isTikTok NOTIFY isTikTokChanged)
    Q_PROPERTY(QList<VisualGroup> visualGroups READ visualGroups NOTIFY visualGroupsChanged)
    Q_PROPERTY(QString matchedGroupKey READ matchedGroupKey NOTIFY visualGroupChanged)
    Q_PROPERTY(bool visualGroupAuto READ visualGroupAuto NOTIFY visualGroupAutoChanged)
    Q_PROPERTY(QString visualGroupName READ visualGroupName NOTIFY visualGroupChanged)
    Q_PROPERTY(QVariant visualGroupPalette READ visualGroupPaletteView NOTIFY visualGroupChanged)

public:
    // Every service call that needs the seller goes through `session`, the
    // shell's one session.
    explicit WorkbenchModel(SignedInSession *session, QObject *parent = nullptr);
    ~WorkbenchModel() override;

    // Shop and product settings
    const QString &platform() const { return m_tools->shop().platform(); }
    const QString &shopPreset() const { return m_tools->shop().shopPreset(); }
    const QString &comp() const { return m_tools->shop().comp(); }
    // The toast
    const QString &toast() const { return m_toast; }
    // Collection, account, product list and navigation
    const QString &linkInput() const { return m_linkInput; }
    bool collecting() const { return m_collecting; }
    WorkbenchAccount *account() const { return m_tools->account(); }
    ProductListModel *productList() const { return m_tools->productList(); }
    bool productListOpen() const { return m_productListOpen; }
    const QString &currentOfferId() const { return m_tools->openOfferId(); }
    bool draftLoading() const { return m_draftLoading; }
    // The tools and the table of them.
    WorkbenchTools &workbenchTools() const { return *m_tools; }
    const QList<ToolRow> &tools() const { return m_tools->table(); }
    // The key of the tool whose panels show: the first tool's ("main") until
    // another is shown. A key of no tool of the table changes nothing.
    const QString &activeTool() const { return m_activeTool; }
    Q_INVOKABLE void showTool(const QString &key);

    // The image runs' shared state, the tools and the product (the properties above).
    ImageRuns *runs() const { return m_tools->runs(); }
    MainImageTool *mainImages() const { return m_tools->mainImages(); }
    PosterTool *poster() const { return m_tools->poster(); }
    WorkbenchProduct *product() const { return m_tools->product(); }
    CopyTool *copy() const { return m_tools->copy(); }
    DetailTool *detail() const { return m_tools->detail(); }
    SkuTool *sku() const { return m_tools->sku(); }
    VideoTool *video() const { return m_tools->video(); }

    // What the tools are built from: the shop settings, the services a run
    // needs, the prompt context and request body.
    ShopSettings &shop() const { return m_tools->shop(); }
    RunServices &services() const { return m_tools->services(); }
    const PromptContext &prompts() const { return m_tools->prompts(); }

    // Plain fields, private to the model's operations (read access for callers
    // that need to look).
    const QMap<QString, WorkbenchSnapshot> &snapshots() const { return m_tools->landing().snapshots(); }
    // Where a run's result lands: the product open, the snapshots kept, the
    // collections applied (RunGuard compares them).
    RunLanding &landing() const { return m_tools->landing(); }

    // Stores `platform` as it is; the top-bar tabs go through setPlatform(key).
    void assignPlatform(QString value);
    void setShopPreset(QString value);
    void setComp(QString value);
    void setToast(QString value);
    void setLinkInput(QString value);
    void setCollecting(bool value);
    void setProductListOpen(bool value);
    void setCurrentOfferId(QString value);

    // Platform tabs and preset tables.
    const QList<PlatformTab> &platforms() const { return m_platforms; }

    // Derived values.
    bool luneboActive() const { return m_tools->shop().luneboActive(); }
    bool isTikTok() const { return m_tools->shop().isTikTok(); }
    // Visual groups, always those of the preset "lunebo".
    QList<VisualGroup> visualGroups() const;
    QString matchedGroupKey() const;
    bool visualGroupAuto() const { return m_tools->product()->linkGroup().isEmpty(); }
    QString visualGroupName() const;
    std::optional<VisualGroupPalette> visualGroupPalette() const;
    // The palette for QML: a visualGroupPalette value, or null.
    QVariant visualGroupPaletteView() const;

    // Colour swatches from colour texts, for the views (C++ calls ::colorFromHex).
    Q_INVOKABLE QColor colorFromHex(const QString &text) const;

    // Settings operations. A platform or preset change that changes the shot
    // set clears the main images; with some generated, the seller is asked
    // first (Questions), and a cancel keeps everything as it was. While a main
    // image is being made for the product open it is refused, with a toast.
    Q_INVOKABLE void setPlatform(const QString &key);
    Q_INVOKABLE void toggleDomesticPreset();
    Q_INVOKABLE void cycleLinkGroup();

    // The prompt engine the model asks; the shared one unless a test gives its own.
    PromptEngine &promptEngine() const { return m_tools->services().promptEngine(); }
    void usePromptEngine(PromptEngine &engine);

    // Says that the draft will be read (by beginDraftLoad, later): from now
    // on `draftLoading` is true and saves wait for the read, so nothing
    // shown or saved before the read starts can stand in for the draft.
    void promiseDraftLoad();
    // Starts reading the draft on the draft store's thread: `draftLoading`
    // until it is read and restored (when the event loop next runs, or at
    // finishDraftLoad). Saves asked for meanwhile follow the restore.
    void beginDraftLoad();
    // Starts the read promised by promiseDraftLoad, if it has not started:
    // a draft once read is never read again over the seller's work.
    void beginPromisedDraftLoad();
    // Waits for a read begun (or promised) to end and restores it now.
    void finishDraftLoad();
    // Reads and restores the draft now.
    Q_INVOKABLE void loadDraftFromDisk();
    // Hands the whole draft to the draft store, which writes it on its own
    // thread; the main thread only takes a snapshot of the values.
    Q_INVOKABLE void saveDraftToDisk();
    // Blocks until every save asked for is on disk (or has failed), a save
    // that waits for the draft read included.
    void waitForDraftSaves();
    DraftStore &draftStore() { return *m_draftStore; }

    // Switching products. Leaving a product that is not in the list (no
    // current offer id) while it holds photos or main images (made, or being
    // made) asks first (Questions): a cancel keeps it as it is. A row with no
    // state kept is collected from its link: that needs the seller signed in
    // (else only the sign-in toast, and nothing changes), and empties the SKU
    // white images and the detail results, which the question names too (a
    // question of its own when nothing else would go).
    Q_INVOKABLE void loadProduct(const ProductRow &clicked);
    // What the toast says of a row clicked while a collection is out: it is
    // not opened.
    static const QString switchDuringCollectionText;

    // Product-selection sheet import (WorkbenchImport.cpp): the
    // sheets come from FileDialogs::current().
    Q_INVOKABLE void importProducts();
    // The bytes one import may read, all picked files together (100 MiB unless
    // set; tests set a small limit).
    void setImportByteLimit(qint64 bytes) { m_importByteLimit = bytes; }

    // Stopping a set run (WorkbenchRuns.cpp) and product-link collection
    // (ProductCollection.cpp).
    //
    // The service client of the seller's session; nothing, after the toast
    // asking to sign in, when no one is signed in (RunServices).
    std::optional<BackendClient> sessionClient() { return m_tools->services().sessionClient(); }
    bool signedIn() const { return m_tools->services().signedIn(); }
    // Leaving the product a set run works for (or sending a collection out)
    // stops the run under way: `generating` is released (with the ramp of one
    // main image), the whole set's or detail set's items not yet started
    // become "stopped", and the message of what was done is returned (empty
    // when none ran, or for one main image). The request in flight still
    // lands by the rules of RunGuard.
    QString stopSetRun();
    // Product-link collection. A pasted link brings in a product of no row
    // of the list. It takes the place of the product open when that one is
    // in no row either (asking first, as leaving it for a row does, when it
    // holds photos or main images: a cancel sends nothing); a row open stays
    // in the list with what was made for it, kept as a switch keeps it, and
    // no row is open after. A row opened from the list collects its own link
    // into itself, and so does a pasted link that is the open row's own (its
    // link, or a reply naming the row's offer): the row stays open. Every collection empties the SKU white images and the
    // detail results: with any made (or being made) the seller is asked
    // first too. Nothing is asked of a seller who is not signed in: the
    // toast says to sign in. While the collection is out no image run
    // starts (ImageRuns::collectionOut), and a set run stops as it goes out.
    Q_INVOKABLE void collect();
    enum class CollectionInto { NewProduct, OpenRow };
    // `left` is the row open before a row's collection (OpenRow): the page
    // goes back to it when the collection fails, so the row can be opened
    // again and nothing of the product left is kept under the row's id.
    QCoro::Task<bool> collectURLAsync(QString link, CollectionInto into, QString left = QString());
    // How long the photos of one collection may take to download, all of them
    // together (each within ServiceTransport::imageDeadline() as well): a photo
    // not in by then is left out like one that failed. Tests set a shorter one.
    static constexpr std::chrono::seconds defaultCollectionPhotosBound{60};
    void setCollectionPhotosBound(std::chrono::milliseconds bound) { m_collectionPhotosBound = bound; }
    // What the page asks of the shell: the billing page, an update check.
    Q_INVOKABLE void openBilling() { emit billingRequested(); }
    Q_INVOKABLE void checkForUpdates() { emit updateCheckRequested(); }

signals:
    void billingRequested();
    void updateCheckRequested();
    void platformChanged();
    void shopPresetChanged();
    void compChanged();
    void toastChanged();
    void linkInputChanged();
    void collectingChanged();
    void productListOpenChanged();
    void currentOfferIdChanged();
    void draftLoadingChanged();
    // A draft that could not be read was set aside (at the read, or at the
    // first save when it could not be moved then).
    void draftSetAside(const QString &path);
    void activeToolChanged();

    void luneboActiveChanged();
    void isTikTokChanged();
    void visualGroupsChanged();
    void visualGroupChanged();
    void visualGroupAutoChanged();

private:
    void applyDraftLoad();
    // A product left keeps its pictures in its snapshot as the product held
    // them, a reply's or a photo's text among them: a worker makes bytes of
    // those texts (half the memory), which take their places unless they have
    // been replaced meanwhile.
    void keepSnapshotsAsBytes();
    void takeSnapshotBytes(const QList<QString> &texts, const QList<QByteArray> &bytes);
    void setDraftLoading(bool value);
    // True when the product open may be left for a row of the list (one
    // restored from its kept state, or one collected from its link) or
    // replaced by a pasted link's product: nothing made would be dropped
    // (the product is in the list or holds nothing made or uploaded, and no
    // collection would empty SKU white images or detail results made or
    // being made), or the seller chose to go on. `rowTitle` names the row.
    enum class Replacing { ByARow, ByACollectedRow, ByAPastedLink };
    bool mayReplaceOpenProduct(Replacing how, const QString &rowTitle = QString());
    // Moves the unreadable draft at `path` aside (DraftFile::setAside) and
    // announces it; false when it is still there.
    bool setAsideUnreadableDraft(const QString &path);
    // Restores the snapshot of the product just made current, or collects it
    // (`left`: the row open before, see collectURLAsync).
    void openProduct(const ProductRow &row, const QString &left);
    // Makes the row `offerId` (or the product in no row, for an empty id)
    // the open one again after a row's collection failed.
    void returnToLeftProduct(const QString &offerId);
    void announceDerivedValues();
    // Product-link collection (ProductCollection.cpp): a collected product's
    // texts and photos go to the product, its SKU and detail pictures to their
    // tools. What the collection's message adds for the photos left out, each
    // named (CollectedImages::Downloaded::leftOutNote); nothing when the model went
    // while the photos downloaded.
    QCoro::Task<std::optional<QString>> applyCollected(QJsonObject product, CollectionInto into);
    // Whether a pasted link's product is the open row's own: the row's link,
    // or a reply that names the row's offer ID.
    bool isOpenRowsOwn(const QString &link, const QJsonObject &product) const;

    // The toast
    QString m_toast;
    // Collection, account, product list and navigation
    QString m_linkInput;
    bool m_collecting = false;
    std::chrono::milliseconds m_collectionPhotosBound = defaultCollectionPhotosBound;
    bool m_productListOpen = false;

    // The tools and their parts, the model's child.
    WorkbenchTools *m_tools;
    QString m_activeTool;
    // The page's own state.
    QList<QString> m_textsToBytes; // the snapshots' texts a worker makes bytes of
    QList<PlatformTab> m_platforms;
    // Set when the draft at launch existed but could not be read, nor be
    // moved aside then: the first save moves it first, so as not to overwrite it.
    bool m_setAsideUnreadableDraft = false;
    bool m_draftLoading = false;
    bool m_saveAfterDraftLoad = false;
    bool m_draftLoadPromised = false;
    std::optional<QFuture<DraftStore::ReadResult>> m_draftLoad;
    std::optional<qint64> m_importByteLimit; // none: ImportParser::maxImportBytes
    // Last member: destroyed first, it waits for the writes still going on.
    std::unique_ptr<DraftStore> m_draftStore = std::make_unique<DraftStore>();
};
