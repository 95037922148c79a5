#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One row of the table of tools (WorkbenchTools::table): what the page shows of
// a tool. A list of them reaches QML through app/RecordLists.h.
struct ToolRow
{
    Q_GADGET
    QML_VALUE_TYPE(toolRow)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString centre MEMBER centre)
    Q_PROPERTY(QString right MEMBER right)
    Q_PROPERTY(QObject *tool MEMBER tool)
public:
    // Names the tool: the page's activeTool, its row of the left rail ("nav:<key>").
    QString key;
    // Its row's label in the left rail.
    QString label;
    // Its panels, views of the module by name ("SkuCenter" is
    // qrc:/Mavelo/SkuCenter.qml): the centre column and the 330-wide right one.
    QString centre;
    QString right;
    // The tool's object, which its panels are handed (PanelSlot).
    QObject *tool = nullptr;
};
