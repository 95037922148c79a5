#include "TestSupport.h"
#include "ClientTraffic.h"
#include "ToolFixture.h"
#include "WorkbenchFixture.h"

#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <functional>
#include <memory>

using namespace Fixture;

namespace {

const QString mePath = QStringLiteral("/mavelo-api/me");

// The account's C++ setters by property name.
using Assign = std::function<void(WorkbenchAccount &, const QVariant &)>;
// Built once on first use. A name missing from the table would make value() return an empty
// std::function, and calling that throws, so each property listed in freshAccount_data() needs an
// entry here.
const QHash<QByteArray, Assign> &setters()
{
// Turns one property into a key and value pair: the name becomes the key text, and the lambda
// unpacks the QVariant to the setter's argument type.
#define SETTER(name, setter, Type)                                                                                     \
    {                                                                                                                  \
        QByteArrayLiteral(#name), [](WorkbenchAccount &a, const QVariant &v) { a.setter(v.value<Type>()); }            \
    }
    static const QHash<QByteArray, Assign> all{
        SETTER(userPoints, setUserPoints, int), SETTER(tierName, setTierName, QString),
        SETTER(tierKey, setTierKey, QString),   SETTER(monthQuota, setMonthQuota, int),
        SETTER(monthUsed, setMonthUsed, int),
    };
#undef SETTER
    return all;
}

}

// The workbench's account: its values, and loading it against the stand-in service.
class TestWorkbenchAccount : public QObject
{
    Q_OBJECT

private:
    StandInService service;
    ClientTraffic traffic;

private slots:
    void initTestCase() { QVERIFY(service.startAsServiceRoot()); }

    // Runs before every data row. Requests are cleared last, so that nothing sent while signing in
    // counts towards a test's own requests.
    void init()
    {
        TestSupport::wipeClientState();
        signIn();
        service.clearRequests();
    }

    void freshAccount_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected");
        const QString empty;
        QTest::newRow("userPoints") << "userPoints" << QVariant(0);
        QTest::newRow("tierName") << "tierName" << QVariant(empty);
        QTest::newRow("tierKey") << "tierKey" << QVariant(empty);
        QTest::newRow("monthQuota") << "monthQuota" << QVariant(0);
        QTest::newRow("monthUsed") << "monthUsed" << QVariant(0);
    }
    // The page's account starts empty, is read-only to views, and its setters
    // announce every assignment, also of the value it holds.
    void freshAccount()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        ToolFixture model(Fixture::session());
        WorkbenchAccount &account = *model.account();
        // An unknown name gives index -1 and thus an invalid property, which the next check
        // reports by name.
        const QMetaProperty prop =
            account.metaObject()->property(account.metaObject()->indexOfProperty(qPrintable(name)));
        QVERIFY2(prop.isValid() && prop.hasNotifySignal(), qPrintable(name));
        // Without a write accessor the property cannot be assigned from QML, while C++ still has
        // the setters.
        QVERIFY(!prop.isWritable());
        QCOMPARE(prop.read(&account), expected);
        QSignalSpy spy(&account, prop.notifySignal());
        // Both calls assign the value already held. A setter that skipped equal values would leave
        // the spy at 0 instead of 2.
        setters().value(name.toLatin1())(account, expected);
        setters().value(name.toLatin1())(account, expected);
        QCOMPARE(spy.count(), 2);
    }

    // Assigning a read-only property throws in QML, so tryWrite() lands in its catch and answers
    // "refused". The value 7 then shows that nothing got through.
    void viewsCannotWriteTheAccount()
    {
        ToolFixture model(Fixture::session());
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"QML(
import QtQml
QtObject {
    required property QtObject m
    function tryWrite() { try { m.account.userPoints = 99999; return "written" } catch (e) { return "refused" } }
}
)QML",
                          QUrl());
        model.account()->setUserPoints(7);
        // The required property m has to be supplied at creation. The view is declared after the
        // engine and the model, so it is destroyed before both.
        std::unique_ptr<QObject> view(component.createWithInitialProperties({{"m", QVariant::fromValue(&model)}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        QVariant answer;
        QVERIFY(QMetaObject::invokeMethod(view.get(), "tryWrite", Q_RETURN_ARG(QVariant, answer)));
        QCOMPARE(answer.toString(), QStringLiteral("refused"));
        QCOMPARE(model.account()->userPoints(), 7);
    }

    void accountFields_data()
    {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("quota");
        QTest::addColumn<int>("used");
        QTest::addColumn<QString>("tierKey");
        QTest::addColumn<QString>("log");
        // 12.9 is cut to 12, and a text "5" is no number, so used ends at 0.
        QTest::newRow("fractions, text used")
            << QJsonObject{{"points", 12.9}, {"tier", "pro"}, {"quota", 100}, {"used", "5"}} << 12 << 100 << 0 << "pro"
            << "wb_me ok points=12 tier=专业版 quota=100 used=0";
        // Text points keep the preset 7, while the missing quota replaces the preset 9 with 0.
        // -2.5 is cut towards zero to -2, and an unknown tier keeps its key but gets the general
        // label.
        QTest::newRow("text points, unknown tier")
            << QJsonObject{{"points", "12"}, {"tier", "gold"}, {"used", -2.5}} << 7 << 0 << -2 << "gold"
            << "wb_me ok points=7 tier=会员 quota=0 used=-2";
        // 1e30 does not fit an int: points stay at 7, but quota falls to 0 instead of keeping 9. A
        // null tier counts as starter.
        QTest::newRow("out of range, null tier")
            << QJsonObject{{"points", 1e30}, {"tier", QJsonValue::Null}, {"quota", -1e30}} << 7 << 0 << 0 << "starter"
            << "wb_me ok points=7 tier=入门版 quota=0 used=0";
        // A numeric 0 is a real balance and replaces the preset 7, unlike unreadable points.
        QTest::newRow("business") << QJsonObject{{"tier", "business"}, {"points", 0}} << 0 << 0 << 0 << "business"
                                  << "wb_me ok points=0 tier=商业版 quota=0 used=0";
    }
    void accountFields()
    {
        QFETCH(QJsonObject, user);
        QFETCH(int, points);
        QFETCH(int, quota);
        QFETCH(int, used);
        QFETCH(QString, tierKey);
        QFETCH(QString, log);
        // The log carries only the token's length, 120, while the request header must carry the
        // whole token.
        const QString token(120, QLatin1Char('t'));
        signIn(token);
        service.script(mePath, StandInService::Reply::json(200, {{"user", user}}));
        ToolFixture model(Fixture::session());
        // Presets other than 0 tell a field that was kept from one that was reset.
        model.account()->setUserPoints(7);
        model.account()->setMonthQuota(9);
        model.account()->load();
        QTRY_COMPARE(TestSupport::logEvents().size(), 2);
        QCOMPARE(TestSupport::logEvents(), (QStringList{"wb_loadAccount token=120", log}));
        QCOMPARE(model.account()->userPoints(), points);
        QCOMPARE(model.account()->monthQuota(), quota);
        QCOMPARE(model.account()->monthUsed(), used);
        QCOMPARE(model.account()->tierKey(), tierKey);
        QCOMPARE(service.requestsTo(mePath.toUtf8()).first().header("authorization"), "Bearer " + token.toUtf8());
        QVERIFY(model.toast().isEmpty());
    }

    void accountQuietFailures_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<StandInService::Reply>("reply");
        QTest::addColumn<QStringList>("log");
        // No request may go out here, so the scripted reply stays unused and only the opening log
        // line appears.
        QTest::newRow("signed out") << false << StandInService::Reply::json(200, {})
                                    << QStringList{"wb_loadAccount token=0"};
        // The line break in the message becomes a space, which keeps the log entry on one line.
        QTest::newRow("service error") << true << StandInService::Reply::json(500, {{"error", "维护中\n稍后"}})
                                       << QStringList{"wb_loadAccount token=1", "wb_me fail 维护中 稍后"};
        // A user that is text instead of an object counts as no user, even with status 200.
        QTest::newRow("no user") << true << StandInService::Reply::json(200, {{"user", "x"}})
                                 << QStringList{"wb_loadAccount token=1", "wb_me no_user"};
    }
    void accountQuietFailures()
    {
        QFETCH(bool, signedIn);
        QFETCH(StandInService::Reply, reply);
        QFETCH(QStringList, log);
        if (!signedIn)
            Fixture::signOut();
        service.script(mePath, reply);
        ToolFixture model(Fixture::session());
        model.account()->setUserPoints(7);
        model.account()->setTierName(QStringLiteral("专业版"));
        model.account()->load();
        // Reaching the expected size is not enough, since a surplus line or request could still
        // follow; hence the wait for quiet before the exact comparisons.
        QTRY_COMPARE(TestSupport::logEvents().size(), log.size());
        // The reply has come back to the code awaiting it, and nothing else is under way.
        QVERIFY(traffic.waitQuiet());
        QCOMPARE(TestSupport::logEvents(), log);
        QCOMPARE(service.requestsTo(mePath.toUtf8()).size(), signedIn ? 1 : 0);
        // A failed load leaves the earlier values standing and shows no toast.
        QCOMPARE(model.account()->userPoints(), 7);
        QCOMPARE(model.account()->tierName(), QStringLiteral("专业版"));
        QVERIFY(model.toast().isEmpty());
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file, not
// in a header.
MAVELO_TEST_MAIN(TestWorkbenchAccount)
#include "tst_workbenchaccount.moc"
