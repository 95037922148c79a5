#include "PageSession.h"
#include "TestSupport.h"
#include "workbench/tools/WorkbenchTools.h"

#include <QSignalSpy>

// The tools made and wired once: a tool's row of the table is all it takes
// for the page to hear it.
class TestWorkbenchTools : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestSupport::wipeClientState(); }

    // Every tool's toast, and the run services', comes out as the toast the
    // page shows; every draftChanged of a tool whose state the draft keeps
    // comes out as the one the page saves on.
    void everyToolOfTheTableIsHeard()
    {
        WorkbenchTools tools(Fixture::session());
        QSignalSpy toasts(&tools, &WorkbenchTools::toast);
        QSignalSpy draftChanges(&tools, &WorkbenchTools::draftChanged);
        int keeping = 0;
        for (const ToolRow &row : tools.table()) {
            QVERIFY2(QMetaObject::invokeMethod(row.tool, "toast", Q_ARG(QString, row.key)), qPrintable(row.key));
            QCOMPARE(toasts.size(), 1);
            QCOMPARE(toasts.takeFirst().constFirst().toString(), row.key);
            if (row.tool->metaObject()->indexOfSignal("draftChanged()") >= 0) {
                QVERIFY(QMetaObject::invokeMethod(row.tool, "draftChanged"));
                QCOMPARE(draftChanges.size(), ++keeping);
            }
        }
        QVERIFY(keeping > 0);
        QVERIFY(QMetaObject::invokeMethod(&tools.services(), "toast", Q_ARG(QString, QStringLiteral("services"))));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.takeFirst().constFirst().toString(), QStringLiteral("services"));
    }
};

MAVELO_TEST_MAIN(TestWorkbenchTools)
#include "tst_workbenchtools.moc"
