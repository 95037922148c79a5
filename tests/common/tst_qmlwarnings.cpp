#include "TestSupport.h"

#include <QProcess>

// Every test built with MAVELO_TEST_MAIN fails the test function during which
// a QML warning is printed, unless the function said it expects it; the
// others pass. Run on a child program of such functions.
class TestQmlWarnings : public QObject
{
    Q_OBJECT

    QString output;

private slots:
    void initTestCase()
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral(QMLWARNINGS_CHILD), {});
        QVERIFY(child.waitForFinished(120000));
        output = QString::fromUtf8(child.readAll());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() != 0, qPrintable(output));
    }

    void outcome_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>("passes");
        QTest::newRow("no warning") << "quiet" << true;
        QTest::newRow("binding loop") << "bindingLoop" << false;
        QTest::newRow("TypeError") << "typeError" << false;
        QTest::newRow("ReferenceError") << "referenceError" << false;
        QTest::newRow("unable to assign") << "unableToAssign" << false;
        QTest::newRow("expected by the test") << "expected" << true;
        QTest::newRow("after a failed one") << "quietAfterAWarning" << true;
    }
    void outcome()
    {
        QFETCH(QString, function);
        QFETCH(bool, passes);
        const QString passed = QStringLiteral("PASS   : QmlWarningChild::%1()").arg(function);
        const QString failed = QStringLiteral("FAIL!  : QmlWarningChild::%1()").arg(function);
        QVERIFY2(output.contains(passes ? passed : failed), qPrintable(output));
        QVERIFY2(!output.contains(passes ? failed : passed), qPrintable(output));
    }
};

MAVELO_TEST_MAIN(TestQmlWarnings)
#include "tst_qmlwarnings.moc"
