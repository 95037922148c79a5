#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Where a panel of the workbench stands, on the page or in a test's frame: it
// builds the panel's view and hands it what it declares, so that nothing is
// said about each panel where it is shown (a tool's row of the table names
// its panels, and that is all).
//
// A panel declares what it is handed as properties of their types, in its own
// file (`required property SkuTool tool`, `required property ImageRuns runs`,
// the page's own panels `required property WorkbenchModel m`), and each is
// handed the one object of that type among the workbench's: `parts` itself
// (the page, or a test's stand-in for it), the objects it publishes as
// constants (the runs, the product, the product list, the account, each
// tool) and the tools of its table (its `tools`). A property of a type no
// such object has, or several have, is not handed; left required, it fails
// the panel as any unset required property does, with its message.
//
// Like a Loader, the slot sizes its panel to itself, takes the panel's
// implicit size, is a focus scope, and puts a panel it replaces out of sight
// and deletes it later; a panel is built when its name or the parts change,
// and none while the name is empty.
class PanelSlot : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // The page or a test's stand-in for it, whose objects the panel is handed.
    Q_PROPERTY(QObject *parts READ parts WRITE setParts NOTIFY partsChanged)
    // The panel's view, by name: "SkuCenter" is qrc:/Mavelo/SkuCenter.qml.
    Q_PROPERTY(QString panel READ panel WRITE setPanel NOTIFY panelChanged)
    // The panel built, null while none is.
    Q_PROPERTY(QQuickItem *item READ item NOTIFY itemChanged)

public:
    explicit PanelSlot(QQuickItem *parent = nullptr);
    ~PanelSlot() override;

    QObject *parts() const { return m_parts; }
    void setParts(QObject *parts);
    const QString &panel() const { return m_panel; }
    void setPanel(const QString &panel);
    QQuickItem *item() const { return m_item; }

signals:
    void partsChanged();
    void panelChanged();
    void itemChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void build();
    void clear();
    // The objects a panel may be handed, `parts` first.
    QList<QObject *> handOuts() const;
    void fitItem();
    void takeImplicitSize();

    QPointer<QObject> m_parts;
    QString m_panel;
    QPointer<QQuickItem> m_item;
    bool m_complete = false;
};
