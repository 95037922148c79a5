/*
 * Wires the page's object to the tools and implements its plain setters. Shop settings and the
 * open offer id are stored by the tools, while the toast, link input and flags live here. A shop
 * change travels from ShopSettings to the model's signal of the same name, and from there to the
 * signals of the values derived from it. The constructor has to build the tools before anything
 * else, since the active tool, the connections and most setters go through them.
 */
#include "workbench/model/WorkbenchModel.h"

#include "workbench/text/HexColor.h"
#include "workbench/runs/ImageRuns.h"

#include <QVariant>
#include <algorithm>

// The first table row gives the starting tool, so the table must not be empty. m_tools is declared
// before m_activeTool in the class, which is what lets this initializer read it.
WorkbenchModel::WorkbenchModel(SignedInSession *session, QObject *parent)
    : QObject(parent)
    , m_tools(new WorkbenchTools(session, this))
    , m_activeTool(m_tools->table().constFirst().key)
{
    m_platforms = {
        PlatformTab(QStringLiteral("taobao"), QStringLiteral("淘宝/天猫"), false),
        PlatformTab(QStringLiteral("pdd"), QStringLiteral("拼多多"), false),
        PlatformTab(QStringLiteral("douyin"), QStringLiteral("抖店"), false),
        PlatformTab(QStringLiteral("tiktok"), QStringLiteral("TikTok"), true),
    };
    // Signal to signal: the model's assign and set methods for these three emit nothing themselves
    // and rely on these connections to reach QML.
    connect(&shop(), &ShopSettings::platformChanged, this, &WorkbenchModel::platformChanged);
    connect(&shop(), &ShopSettings::shopPresetChanged, this, &WorkbenchModel::shopPresetChanged);
    connect(&shop(), &ShopSettings::compChanged, this, &WorkbenchModel::compChanged);
    // The page shows every tool's toast, and saves the draft when a tool's
    // state in it changed.
    connect(m_tools, &WorkbenchTools::toast, this, &WorkbenchModel::setToast);
    connect(m_tools, &WorkbenchTools::draftChanged, this, &WorkbenchModel::saveDraftToDisk);
    announceDerivedValues();
}

// The tools are a child object, so the QObject base deletes them after this class's own members,
// the draft store among them, are gone.
WorkbenchModel::~WorkbenchModel() = default;

// Each derived value announces itself whenever one of its inputs does.
void WorkbenchModel::announceDerivedValues()
{
    // Connects one input signal to several output signals of the model, so an emit of the input
    // re-emits each output with no slot in between.
    const auto follow = [this](auto input, std::initializer_list<void (WorkbenchModel::*)()> outputs) {
        for (auto output : outputs)
            connect(this, input, this, output);
    };
    const auto followProduct = [this](auto input, std::initializer_list<void (WorkbenchModel::*)()> outputs) {
        for (auto output : outputs)
            connect(m_tools->product(), input, this, output);
    };
    follow(&WorkbenchModel::platformChanged, {&WorkbenchModel::isTikTokChanged});
    follow(&WorkbenchModel::shopPresetChanged, {&WorkbenchModel::luneboActiveChanged});
    // Whether the group is automatic depends on the link group alone; the matched key, name and
    // palette share visualGroupChanged.
    followProduct(&WorkbenchProduct::linkGroupChanged,
                  {&WorkbenchModel::visualGroupAutoChanged, &WorkbenchModel::visualGroupChanged});
    // Name and title count because matchedGroupKey searches them while no link group is set.
    followProduct(&WorkbenchProduct::productNameChanged, {&WorkbenchModel::visualGroupChanged});
    followProduct(&WorkbenchProduct::titleChanged, {&WorkbenchModel::visualGroupChanged});
    // The group's name and palette are blank while the Lunebo preset is off, so a preset switch
    // changes them too.
    follow(&WorkbenchModel::shopPresetChanged, {&WorkbenchModel::visualGroupChanged});
    follow(&WorkbenchModel::visualGroupsChanged, {&WorkbenchModel::visualGroupChanged});
}

// Views of maps and sets for QML. The values are implicitly shared, so no
// image text is copied.

QColor WorkbenchModel::colorFromHex(const QString &text) const
{
    // The leading :: is needed: without it the name finds this member and the call recurses
    // without end.
    return ::colorFromHex(text);
}

// Published fields: every assignment stores and announces, also an unchanged value.

void WorkbenchModel::assignPlatform(QString value)
{
    m_tools->shop().setPlatform(std::move(value));
}

void WorkbenchModel::setShopPreset(QString value)
{
    m_tools->shop().setShopPreset(std::move(value));
}

void WorkbenchModel::setComp(QString value)
{
    m_tools->shop().setComp(std::move(value));
}

void WorkbenchModel::setToast(QString value)
{
    m_toast = std::move(value);
    emit toastChanged();
}

void WorkbenchModel::setLinkInput(QString value)
{
    m_linkInput = std::move(value);
    emit linkInputChanged();
}

void WorkbenchModel::setCollecting(bool value)
{
    m_collecting = value;
    // The tools' image runs look there: none starts while a collection is out.
    m_tools->runs()->setCollectionOut(value);
    emit collectingChanged();
}

void WorkbenchModel::setProductListOpen(bool value)
{
    m_productListOpen = value;
    emit productListOpenChanged();
}

void WorkbenchModel::setCurrentOfferId(QString value)
{
    // The id is stored by the tools, but no connection in the constructor forwards its change, so
    // the signal is emitted here.
    m_tools->setOpenOfferId(std::move(value));
    emit currentOfferIdChanged();
}

void WorkbenchModel::showTool(const QString &key)
{
    // Checking the key against the table keeps m_activeTool naming a row of it; showing the tool
    // already on screen still emits.
    for (const ToolRow &row : tools()) {
        if (row.key == key) {
            m_activeTool = key;
            emit activeToolChanged();
            return;
        }
    }
}
