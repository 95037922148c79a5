#include "ShellFixture.h"
#include "TestSupport.h"

#include "StandInService.h"
#include "app/UpdateCheck.h"
#include "service/ServiceTransport.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>

namespace {

// Where the client stores the time of its last automatic check, as seconds since the epoch. The
// tests write it to make up an earlier check and read it to see whether one was stored, so it must
// be the same key the client uses.
const QString lastCheckKey = QStringLiteral("mavelo.lastUpdateCheckAt");

// The fraction carries the milliseconds: 1767225600500 ms gives 1767225600.5. The stored check
// time has the same unit, so the two can be subtracted.
double nowSeconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// Stands in for the updater framework. The delegate takes ownership of the updater, so the count
// is kept in an int of the test's, which must outlive this object.
struct FakeUpdater : UpdaterController
{
    int *checks;
    explicit FakeUpdater(int *counter) : checks(counter) { }
    void checkForUpdates() override { ++*checks; }
};

}

// QtTest calls init() before each test function and before each data row, so the rows of one table
// share neither server nor client state.
class TestUpdateCheck : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandInService> service;

    // The path is given here without the /mavelo-api prefix that updateRequests() needs. The body
    // is labelled JSON even where a row sends something else, so those rows fail on the content
    // and not on its type.
    void scriptUpdate(int status, const QByteArray &body)
    {
        service->scriptApi(QStringLiteral("/client/update"),
                           StandInService::Reply::raw(status, body, "application/json"));
    }

    qsizetype updateRequests() const { return service->requestsTo("/mavelo-api/client/update").size(); }

    // The update requests the client has out. A check makes its request within
    // the call that starts it and holds the reply to its end: none left means
    // every check started has ended.
    static qsizetype repliesLeft()
    {
        // Qt makes each reply a child of the manager that sent it, so a reply is counted until it
        // is deleted, not just until it has finished. Any other request sent through this shared
        // manager counts as well.
        return ServiceTransport::networkManager()->findChildren<QNetworkReply *>().size();
    }

    // The events the update check wrote, in order.
    static QStringList updateEvents()
    {
        // The prefix leaves out updater_enabled and updater_disabled, which configureUpdater()
        // logs, so counts made in updaterMode() cover the checks alone.
        QStringList out;
        for (const QString &event : TestSupport::logEvents()) {
            if (event.startsWith(QStringLiteral("update_check")))
                out << event;
        }
        return out;
    }

private slots:
    void init()
    {
        // The checks the test before started have ended.
        QTRY_COMPARE(repliesLeft(), 0);
        // Wiped only after the wait above: a check still running could otherwise log its event or
        // store its time into the state of the next test.
        TestSupport::wipeClientState();
        // A new server starts with no recorded requests, which the exact counts in the tests rely
        // on.
        service = std::make_unique<StandInService>();
        QVERIFY(service->start());
        service->setFakeServiceEnabled(false);
        service->useAsServiceRoot();
    }

    // A key of nothing but white space counts as empty. The placeholder is refused in mixed case
    // here and in lower case in updaterMode(), so the match must not depend on case.
    void publicKeyRule_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("usable");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("white space and line breaks") << QStringLiteral(" \t\n ") << false;
        QTest::newRow("placeholder replace") << QStringLiteral("REPLACE_WITH_KEY") << false;
        QTest::newRow("placeholder your-") << QStringLiteral("Your-Public-Key") << false;
        QTest::newRow("a key") << QStringLiteral("pfYa1c9kq2Vx3w==") << true;
    }

    void publicKeyRule()
    {
        QFETCH(QString, key);
        QFETCH(bool, usable);
        QCOMPARE(UpdateCheck::isUsablePublicKey(key), usable);
    }

    // A flag is set by JSON true and by the number 1; the number 2 and the text "true" leave it
    // unset. As text, true and false become 1 and 0, and null becomes empty.
    void replyMembers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("text");
        QTest::newRow("true") << QByteArray("true") << true << QStringLiteral("1");
        QTest::newRow("false") << QByteArray("false") << false << QStringLiteral("0");
        QTest::newRow("number 1") << QByteArray("1") << true << QStringLiteral("1");
        QTest::newRow("number 0") << QByteArray("0") << false << QStringLiteral("0");
        QTest::newRow("number 2") << QByteArray("2") << false << QStringLiteral("2");
        QTest::newRow("text true") << QByteArray(R"("true")") << false << QStringLiteral("true");
        QTest::newRow("fraction") << QByteArray("1.5") << false << QStringLiteral("1.5");
        // Must come out in plain digits; Qt's default formatting of a double, with six significant
        // digits, would give 1.76723e+09.
        QTest::newRow("large whole number") << QByteArray("1767225600") << false << QStringLiteral("1767225600");
        // 1e20 is beyond the range of a 64-bit integer (about 9.2e18), so it cannot be turned into
        // digits by way of one.
        QTest::newRow("whole number past 2^53")
            << QByteArray("1e20") << false << QStringLiteral("100000000000000000000");
        QTest::newRow("null") << QByteArray("null") << false << QString();
        // In the raw literal \n is still a JSON escape; parsing makes it a real line break, which
        // the text keeps.
        QTest::newRow("text with line breaks") << QByteArray(R"("a\nb")") << false << QStringLiteral("a\nb");
    }

    void replyMembers()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, flag);
        QFETCH(QString, text);
        // A JSON document holds an object or an array, so the bare value is wrapped as a member
        // first: 1.5 becomes {"v":1.5}.
        const QJsonValue value = QJsonDocument::fromJson("{\"v\":" + json + "}").object().value(QStringLiteral("v"));
        QCOMPARE(UpdateCheck::flag(value), flag);
        QCOMPARE(UpdateCheck::text(value), text);
        // An undefined value is what QJsonObject gives for a member the reply does not have, so a
        // missing member reads as unset and as empty text.
        QCOMPARE(UpdateCheck::flag(QJsonValue(QJsonValue::Undefined)), false);
        QCOMPARE(UpdateCheck::text(QJsonValue(QJsonValue::Undefined)), QString());
    }

    void downloadLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QStringLiteral("https://dl.example.com/mavelo-1.2.0.deb") << true;
        QTest::newRow("http") << QStringLiteral("http://dl.example.com/x") << true;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("no host") << QStringLiteral("https:///path") << false;
        QTest::newRow("relative") << QStringLiteral("/download") << false;
        QTest::newRow("smb") << QStringLiteral("smb://host/share") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void downloadLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        ShellFixture shell;
        // Answers the alert with its first button, the download one, so that whether a link opens
        // depends on the link alone.
        shell.alerts->answers = {0};
        shell.delegate->showUpdateAvailable(
            QJsonObject{{QStringLiteral("updateAvailable"), true}, {QStringLiteral("downloadUrl"), link}});
        QCOMPARE(shell.desktop.opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(shell.desktop.opened.first(), QUrl(link));
    }

    // A desktop without a browser: the seller is told so and gets the link
    // on the clipboard.
    void downloadLinkWithoutBrowser()
    {
        const QString link = QStringLiteral("https://dl.example.com/mavelo-1.2.0.deb");
        ShellFixture shell;
        shell.desktop.failing = true;
        shell.alerts->answers = {0};
        shell.delegate->showUpdateAvailable(
            QJsonObject{{QStringLiteral("updateAvailable"), true}, {QStringLiteral("downloadUrl"), link}});
        // The first alert offers the update; the second reports that the link could not be opened.
        QTRY_COMPARE(shell.alerts->shown.size(), 2);
        QCOMPARE(shell.alerts->shown.last().title, QStringLiteral("无法打开浏览器"));
        QVERIFY(shell.alerts->shown.last().text.endsWith(u'\n' + link));
        QCOMPARE(shell.desktop.copied, QStringList{link});
    }

    // Bare string literals fill the QString columns because QtTest stores them as QString; the
    // body column needs an explicit QByteArray.
    void menuCheckOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("buttons");
        const QStringList ok{QStringLiteral("好")};
        const QString upToDate =
            QStringLiteral("当前版本 %1（%2）已经是最新。").arg(AppDelegate::appVersion(), AppDelegate::appBuild());
        QTest::newRow("up to date") << 200 << QByteArray(R"({"updateAvailable":false})")
                                    << "update_check_done available=false"
                                    << "已是最新版本" << upToDate << ok;
        // The reply is valid but its flag is text, so the seller is told the client is up to date
        // and sees no error.
        QTest::newRow("text true counts as false")
            << 200 << QByteArray(R"({"updateAvailable":"true"})") << "update_check_done available=false"
            << "已是最新版本" << upToDate << ok;
        // The second literal is not a raw one: \\n reaches the client as the JSON escape for a
        // line break and \\/ as an escaped slash. The number 1 counts as true, and the build
        // number 42 is shown as text.
        QTest::newRow("update") << 200
                                << QByteArray(
                                       R"({"updateAvailable":1,"latestVersion":"1.2.0","latestBuild":42,)"
                                       "\"notes\":\"修复\\n改进\",\"downloadUrl\":\"https:\\/\\/dl.example.com\\/a\"}")
                                << "update_check_done available=true"
                                << "发现新版本" << QStringLiteral("最新版本：1.2.0（42）\n\n修复\n改进")
                                << QStringList{QStringLiteral("下载更新"), QStringLiteral("下次再说")};
        // Members the reply lacks leave their places empty: no build gives empty brackets, and no
        // notes leave the two line breaks at the end. The required flag changes the title and the
        // second button.
        QTest::newRow("required update") << 200
                                         << QByteArray(R"({"updateAvailable":true,"required":true,"latestVersion":2})")
                                         << "update_check_done available=true"
                                         << "发现必须更新版本" << QStringLiteral("最新版本：2（）\n\n")
                                         << QStringList{QStringLiteral("下载更新"), QStringLiteral("稍后处理")};
        QTest::newRow("status 404") << 404 << QByteArray("{}") << "update_check_http status=404"
                                    << "检查更新失败"
                                    << "服务器返回 404" << ok;
        // The body on its own would announce an update; the status is judged first, so it is not
        // used.
        QTest::newRow("status 503") << 503 << QByteArray(R"({"updateAvailable":true})")
                                    << "update_check_http status=503"
                                    << "检查更新失败"
                                    << "服务器返回 503" << ok;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "update_check_parse_failed"
                                  << "检查更新失败"
                                  << "无法解析更新信息" << ok;
        // Valid JSON, but an array at the top counts as a parse failure just as broken text does.
        QTest::newRow("not an object") << 200 << QByteArray("[true]") << "update_check_parse_failed"
                                       << "检查更新失败"
                                       << "无法解析更新信息" << ok;
        QTest::newRow("empty body") << 200 << QByteArray() << "update_check_parse_failed"
                                    << "检查更新失败"
                                    << "无法解析更新信息" << ok;
    }

    void menuCheckOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, event);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QStringList, buttons);
        scriptUpdate(status, body);
        ShellFixture shell;
        // Picks the second button, which must close the update alert without opening the link.
        shell.alerts->answers = {1};
        shell.delegate->checkForUpdatesFromMenu();
        QTRY_COMPARE(shell.alerts->shown.size(), 1);
        QTRY_COMPARE(repliesLeft(), 0);
        // Compared again once the reply is gone, so that a second alert shown late in the check is
        // caught too.
        QCOMPARE(shell.alerts->shown.size(), 1);
        const AlertRequest alert = shell.alerts->shown.first();
        QCOMPARE(alert.title, title);
        QCOMPARE(alert.text, text);
        QCOMPARE(alert.buttons, buttons);
        // The whole list is compared: one start event and one outcome, with nothing logged twice.
        QCOMPARE(updateEvents(),
                 (QStringList{QStringLiteral("update_check_start silent=false version=%1 build=%2")
                                  .arg(AppDelegate::appVersion(), AppDelegate::appBuild()),
                              event}));
        const QList<StandInService::Request> requests = service->requestsTo("/mavelo-api/client/update");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, QByteArray("GET"));
        QCOMPARE(QString::fromUtf8(requests.first().query),
                 QStringLiteral("platform=linux&version=%1&build=%2")
                     .arg(AppDelegate::appVersion(), AppDelegate::appBuild()));
        QVERIFY(!requests.first().hasHeader("authorization"));
        QVERIFY(shell.desktop.opened.isEmpty()); // the second button never opens the link
    }

    void transportFailure()
    {
        service->scriptApi(QStringLiteral("/client/update"), StandInService::Reply::resetting());
        ShellFixture shell;
        shell.delegate->checkForUpdatesFromMenu();
        QTRY_COMPARE(shell.alerts->shown.size(), 1);
        QCOMPARE(shell.alerts->shown.first().title, QStringLiteral("检查更新失败"));
        QVERIFY(!shell.alerts->shown.first().text.isEmpty());
        // The error's wording is not fixed here; the log must carry the same text as the alert.
        QCOMPARE(updateEvents().last(),
                 QStringLiteral("update_check_failed error=") + shell.alerts->shown.first().text);
    }

    void silentCheckShowsOnlyAnUpdate_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("alert");
        QTest::newRow("update") << 200 << QByteArray(R"({"updateAvailable":true})") << true;
        QTest::newRow("up to date") << 200 << QByteArray(R"({"updateAvailable":false})") << false;
        QTest::newRow("failure") << 500 << QByteArray() << false;
    }

    void silentCheckShowsOnlyAnUpdate()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, alert);
        scriptUpdate(status, body);
        ShellFixture shell;
        shell.delegate->checkForUpdates(true);
        // The second event is the check's outcome. Waiting for it, and then for the reply to go,
        // keeps the alert count from being read too early.
        QTRY_COMPARE(updateEvents().size(), 2);
        QTRY_COMPARE(repliesLeft(), 0);
        QCOMPARE(shell.alerts->shown.size(), alert ? 1 : 0);
        QVERIFY(updateEvents().first().startsWith(QStringLiteral("update_check_start silent=true ")));
    }

    void automaticCheckDueAfterADay_data()
    {
        QTest::addColumn<double>("ago");
        QTest::addColumn<bool>("due");
        QTest::newRow("86,399 s") << 86399.0 << false;
        // The limit itself is not yet due: more than 86,400 s must have passed, so 86,400.5 s is
        // enough.
        QTest::newRow("86,400 s exactly") << 86400.0 << false;
        QTest::newRow("86,400.5 s") << 86400.5 << true;
        QTest::newRow("86,401 s") << 86401.0 << true;
        // An age of -1 puts the last check one second after now, which counts as not due.
        QTest::newRow("clock set back") << -1.0 << false;
    }

    void automaticCheckDueAfterADay()
    {
        QFETCH(double, ago);
        const double now = 1767225600.0;
        // The fixed time and the half second are both exact in a double, so the comparison at the
        // limit is not blurred by rounding.
        QTEST(UpdateCheck::automaticCheckDue(now, now - ago), "due");
    }

    void automaticCheckIsThrottled_data()
    {
        QTest::addColumn<std::optional<double>>("lastAgo");
        QTest::addColumn<bool>("sent");
        QTest::newRow("never checked") << std::optional<double>() << true;
        QTest::newRow("one minute ago") << std::optional<double>(60) << false;
        // Ten seconds short of a day, because the real clock runs on between storing this time and
        // the check.
        QTest::newRow("a day ago") << std::optional<double>(86390) << false;
        QTest::newRow("a day and a minute ago") << std::optional<double>(86460) << true;
        QTest::newRow("clock set back") << std::optional<double>(-3600) << false;
    }

    void automaticCheckIsThrottled()
    {
        QFETCH(std::optional<double>, lastAgo);
        QFETCH(bool, sent);
        if (lastAgo)
            QSettings().setValue(lastCheckKey, nowSeconds() - *lastAgo);
        scriptUpdate(200, R"({"updateAvailable":false})");
        // Stays -1 if the server gets no request, which then fails the range check below.
        double storedWhenSent = -1;
        // Read at the moment the request arrives; a read after the check could not tell whether
        // the time was stored before or after sending.
        connect(service.get(), &StandInService::requestReceived, this,
                [&] { storedWhenSent = QSettings().value(lastCheckKey).toDouble(); });
        ShellFixture shell;
        const double before = nowSeconds();
        shell.delegate->checkForUpdatesIfNeeded();
        // A check that is not due sends nothing: its request would be out by now.
        if (!sent)
            QCOMPARE(repliesLeft(), 0);
        // With 0 expected this passes at once, so for a check that is not due the proof is the
        // comparison of open replies before it.
        QTRY_COMPARE(updateRequests(), sent ? 1 : 0);
        if (!sent)
            return;
        // The time is stored before the request leaves.
        QVERIFY(storedWhenSent >= before - 1 && storedWhenSent <= nowSeconds() + 1);
        QTRY_COMPARE(updateEvents().size(), 2);
        QVERIFY(shell.alerts->shown.isEmpty());
    }

    // A check the seller asks for must not store its time, or it would put off the next automatic
    // one.
    void menuCheckLeavesTheThrottleAlone()
    {
        scriptUpdate(200, R"({"updateAvailable":false})");
        ShellFixture shell;
        shell.delegate->checkForUpdatesFromMenu();
        QTRY_COMPARE(shell.alerts->shown.size(), 1);
        QVERIFY(!QSettings().contains(lastCheckKey));
    }

    void updaterMode_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("frameworkAvailable");
        QTest::addColumn<QString>("event");
        QTest::newRow("usable key") << QStringLiteral("pfYa1c9kq2Vx3w==") << true << QStringLiteral("updater_enabled");
        QTest::newRow("placeholder key") << QStringLiteral("your-public-key") << true
                                         << QStringLiteral("updater_disabled reason=missing_public_key");
        QTest::newRow("no key") << QString() << true << QStringLiteral("updater_disabled reason=missing_public_key");
        // The key would do, but no factory is set, so the client goes on with its own requests.
        QTest::newRow("usable key, no framework") << QStringLiteral("pfYa1c9kq2Vx3w==") << false
                                                  << QStringLiteral("updater_disabled reason=no_update_framework");
    }

    // With the framework, neither the automatic nor the menu path sends the
    // client's own request; without it, both do.
    void updaterMode()
    {
        QFETCH(QString, key);
        QFETCH(bool, frameworkAvailable);
        QFETCH(QString, event);
        // Declared before the shell so that it is destroyed after it: the delegate's updater holds
        // a pointer to this count.
        int frameworkChecks = 0;
        scriptUpdate(200, R"({"updateAvailable":false})");
        ShellFixture shell;
        shell.delegate->setUpdaterPublicKey(key);
        if (frameworkAvailable)
            shell.delegate->setUpdaterFactory([&] { return std::make_unique<FakeUpdater>(&frameworkChecks); });
        // Key and factory are set before this call, which picks the mode from them and logs it as
        // the latest event.
        shell.delegate->configureUpdater();
        QCOMPARE(TestSupport::logEvents().last(), event);
        const bool framework = event == QLatin1String("updater_enabled");
        QCOMPARE(shell.delegate->updaterController() != nullptr, framework);

        shell.delegate->checkForUpdatesIfNeeded();
        shell.delegate->checkForUpdatesFromMenu();
        // Two checks are asked for, yet the framework is called once in all.
        QCOMPARE(frameworkChecks, framework ? 1 : 0);
        // The framework checks instead: the client's own requests would be out by now.
        if (framework)
            QCOMPARE(repliesLeft(), 0);
        QTRY_COMPARE(updateRequests(), framework ? 0 : 2);
        // Two checks with a start and an outcome each make four events. The automatic one is due
        // because the wiped state holds no earlier time.
        QTRY_COMPARE(updateEvents().size(), framework ? 0 : 4); // both checks ended
        // The time is stored by the client's own automatic check, so with the framework in charge
        // the key stays absent.
        QCOMPARE(QSettings().contains(lastCheckKey), !framework);
    }
};

MAVELO_TEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
