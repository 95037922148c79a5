/*
 * Builds a named QML view inside this item and replaces it when its inputs change. The setters and
 * the completion of the slot all lead to build(), which first clears the old panel, then creates
 * the new one in two stages with its objects handed over in between. The size goes from the slot
 * to the panel, the implicit size from the panel to the slot.
 */
#include "workbench/tools/PanelSlot.h"

#include "workbench/tools/ToolRow.h"

#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>

PanelSlot::PanelSlot(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemIsFocusScope);
}

PanelSlot::~PanelSlot() = default;

void PanelSlot::setParts(QObject *parts)
{
    if (parts == m_parts)
        return;
    m_parts = parts;
    emit partsChanged();
    build();
}

void PanelSlot::setPanel(const QString &panel)
{
    if (panel == m_panel)
        return;
    m_panel = panel;
    emit panelChanged();
    build();
}

void PanelSlot::componentComplete()
{
    QQuickItem::componentComplete();
    // Until this is set, build() returns early, so properties assigned while the slot is being
    // created don't each build a panel.
    m_complete = true;
    build();
}

void PanelSlot::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    fitItem();
}

QList<QObject *> PanelSlot::handOuts() const
{
    QList<QObject *> objects;
    const auto add = [&objects](QObject *object) {
        // An object listed twice would count as two matches in build(), and its property would
        // then not be handed.
        if (object && !objects.contains(object))
            objects.append(object);
    };
    add(m_parts);
    const QMetaObject *meta = m_parts->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // The value is read once for each build and nothing here follows a later change, so only
        // constant properties are taken.
        if (property.isConstant() && property.metaType().flags().testFlag(QMetaType::PointerToQObject))
            add(property.read(m_parts).value<QObject *>());
    }
    for (const ToolRow &row : m_parts->property("tools").value<QList<ToolRow>>())
        add(row.tool);
    return objects;
}

void PanelSlot::build()
{
    // Comes before the check, so that an emptied name or missing parts also takes the old panel
    // away.
    clear();
    if (!m_complete || m_panel.isEmpty() || !m_parts)
        return;
    QQmlEngine *engine = qmlEngine(this);
    if (!engine) {
        qWarning("PanelSlot: not made by a QML engine, %s is not shown", qPrintable(m_panel));
        return;
    }
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Mavelo/") + m_panel + QStringLiteral(".qml")),
                            QQmlComponent::PreferSynchronous);
    const auto failed = [&component] {
        for (const QQmlError &error : component.errors())
            qWarning().noquote() << error.toString();
    };
    // beginCreate() leaves the bindings waiting until completeCreate(), which leaves room to set
    // the handed objects, the parent and the size.
    QObject *object = component.isReady() ? component.beginCreate(qmlContext(this)) : nullptr;
    if (!object) {
        failed();
        return;
    }

    // The panel's own properties (not those of the type its file stands on,
    // which its file sets) of an object type are handed the one object of
    // that type.
    const QList<QObject *> objects = handOuts();
    const QMetaObject *meta = object->metaObject();
    QVariantMap handed;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QMetaObject *type = property.metaType().metaObject();
        // A property typed as plain QObject is left out, since every candidate would fit it.
        if (!property.isWritable() || !property.metaType().flags().testFlag(QMetaType::PointerToQObject) || !type
            || type == &QObject::staticMetaObject)
            continue;
        QObject *match = nullptr;
        int matches = 0;
        for (QObject *candidate : objects) {
            // Subclasses fit as well: a property of a base type that two tools share gets two
            // matches and is not handed.
            if (candidate->metaObject()->inherits(type)) {
                match = candidate;
                ++matches;
            }
        }
        if (matches == 1)
            handed.insert(QString::fromLatin1(property.name()), QVariant::fromValue(match));
    }
    // Must come before completeCreate(), where a required property still unset becomes an error.
    component.setInitialProperties(object, handed);

    // Sized and placed before its bindings first run, as a Loader does.
    object->setParent(this);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (item) {
        item->setSize(size());
        item->setParentItem(this);
    }
    component.completeCreate();
    if (component.isError() || !item) {
        failed();
        if (!item)
            qWarning("PanelSlot: %s is not an item", qPrintable(m_panel));
        if (item)
            item->setParentItem(nullptr);
        delete object;
        return;
    }
    // Set only once the panel has succeeded: until then the slot shows no item, and size changes
    // during completion pass it by.
    m_item = item;
    connect(item, &QQuickItem::implicitWidthChanged, this, &PanelSlot::takeImplicitSize);
    connect(item, &QQuickItem::implicitHeightChanged, this, &PanelSlot::takeImplicitSize);
    // A slot without a size of its own grows to the implicit size here, which already resizes the
    // panel through geometryChange(). The fitItem() after it covers a slot whose size did not
    // change.
    takeImplicitSize();
    fitItem();
    emit itemChanged();
}

void PanelSlot::clear()
{
    if (!m_item)
        return;
    QQuickItem *item = m_item;
    // Forgotten first, so that the resizing set off by the implicit size below no longer reaches
    // the old panel. The disconnect keeps that panel, alive a little longer, from changing the
    // slot's implicit size.
    m_item = nullptr;
    disconnect(item, nullptr, this, nullptr);
    // The panel may be what asked for another: it goes once the event loop
    // runs again, out of sight until then.
    item->setParentItem(nullptr);
    item->setVisible(false);
    item->deleteLater();
    setImplicitSize(0, 0);
    emit itemChanged();
}

void PanelSlot::fitItem()
{
    if (m_item)
        m_item->setSize(size());
}

void PanelSlot::takeImplicitSize()
{
    if (m_item)
        setImplicitSize(m_item->implicitWidth(), m_item->implicitHeight());
}
