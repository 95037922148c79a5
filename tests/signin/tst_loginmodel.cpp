#include "ClientTraffic.h"
#include "TestSupport.h"

#include "StandInService.h"
#include "core/ClientLog.h"
#include "service/AuthStore.h"
#include "signin/LoginModel.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QTimer>
#include <QCoroTask>

#include <memory>
#include <sys/stat.h>

// Lets a reply travel in a QVariant, which the test tables need for their reply column.
Q_DECLARE_METATYPE(StandInService::Reply)

using Mode = LoginModel::Mode;
using Tab = LoginModel::Tab;

namespace {

// Distinctive values, so a scan of the disk finds any copy of them.
const QString phone = QStringLiteral("13912345678");
const QString code = QStringLiteral("482913");
const QString password = QStringLiteral("Pw-7f3k9q");

// Expected in two places, from the press that sends a code and from the submission.
const QString invalidPhone = QStringLiteral("请输入正确的 11 位手机号");

// Reads the file as it is on disk at the moment. A missing or unreadable file gives an empty
// object, which no expected session equals.
QJsonObject sessionFile()
{
    QFile file(TestSupport::sessionFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Reads the pair through a store of its own and waits for the answer, so it tells what is really
// stored, not what a model believes. The tests also use it to wait until earlier requests to the
// Secret Service are answered.
std::optional<RememberedLogin> remembered()
{
    return QCoro::waitFor(AuthStore().readRemembered());
}

}

// The sign-in model against the stand-in service and the real Secret Service
// (run the tests through tools/with-secret-service.sh).
class TestLoginModel : public QObject
{
    Q_OBJECT

private:
    // One service for the whole class; init() clears what a test has scripted and recorded.
    StandInService service;
    // Counts the signedIn signals of the models made by makeModel(), over all models of one test;
    // init() sets it back to 0.
    int successes = 0;
    // The session the models fill, made anew (signed out) for every test.
    std::unique_ptr<SignedInSession> session;

    // Gives a model that has finished loading, so that a late answer cannot change the form while
    // a test is filling it. A pair stored beforehand is therefore already in the form when this
    // returns.
    std::unique_ptr<LoginModel> makeModel()
    {
        auto model = std::make_unique<LoginModel>(session.get());
        connect(model.get(), &LoginModel::signedIn, this, [this] { ++successes; });
        model->loadRemembered();
        // Let its own read of the remembered sign-in finish first: the Secret
        // Service answers in order, so ours comes back after the model's.
        remembered();
        // Runs what the answered read has left in the event queue, so that the model has filled
        // its fields.
        QCoreApplication::processEvents();
        return model;
    }
    // Submits and waits until the request has been answered.
    void submitAndWait(LoginModel &model)
    {
        model.submit();
        // Comes back at once if the checks refused the form and nothing is loading. A timeout here
        // leaves only this helper, so the caller goes on and its own checks have to notice.
        QTRY_VERIFY_WITH_TIMEOUT(!model.loading(), 10000);
    }
    // Fills code and password whatever the tab, so that a test can show which of them is sent.
    // Mode and tab come first, since going to registration clears a remembered password, and
    // remember comes last so that the wanted value stands.
    void fill(LoginModel &model, Mode mode, Tab tab, bool remember = false)
    {
        model.setMode(mode);
        model.setTab(tab);
        model.setPhone(phone);
        model.setCode(code);
        model.setPassword(password);
        model.setRememberPwd(remember);
    }
    // The path as the service records it. scriptApi() is given the same path without this prefix.
    static QByteArray apiPath(const char *path) { return QByteArray("/mavelo-api") + path; }

private slots:
    // Qt Test runs the tests in the order declared here, with init() before each test and each
    // data row. cleanupTestCase() runs after the last of them, so its scan sees what they left on
    // disk.
    void initTestCase();
    void init();
    void phoneRule_data();
    void phoneRule();
    void inputChecks_data();
    void inputChecks();
    void codeReplies_data();
    void codeReplies();
    void countdownBlocksResendAndRunsOut();
    void passwordSignInStoresSessionAndRemembers();
    void onlyPasswordSignInsTouchTheRememberedPair();
    void replyWithoutTokenFails();
    void failures_data();
    void failures();
    void valuesOfThePressDecideAfterTheReply();
    void secondPressWhileLoadingDoesNothing();
    void rememberedPairFillsOnlyEmptyFields_data();
    void rememberedPairFillsOnlyEmptyFields();
    void rememberedPasswordStaysOutOfRegistration_data();
    void rememberedPasswordStaysOutOfRegistration();
    void modelGoneBeforeReplies();
    void cleanupTestCase();
};

void TestLoginModel::initTestCase()
{
    // The models are never given an address, so the service has to be set as the root that the
    // client uses by itself.
    QVERIFY(service.startAsServiceRoot());
}

// Removes what the previous test left. The session file goes before the new session is made, so
// that the session cannot take over an old token, and the clearing of the remembered pair is
// waited for, so that it cannot hit a pair saved by the test.
void TestLoginModel::init()
{
    service.clearScripts();
    service.clearRequests();
    successes = 0;
    QFile::remove(TestSupport::sessionFilePath());
    session = std::make_unique<SignedInSession>();
    QCoro::waitFor(AuthStore().clearRemembered());
}

void TestLoginModel::phoneRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::newRow("eleven digits") << QStringLiteral("13800138000") << true;
    // Full-width digits count as digits after the first place; the row with a full-width leading
    // one shows that the first must be a plain 1.
    QTest::newRow("full-width digits") << QStringLiteral("1３８００１３８０００") << true;
    QTest::newRow("ten digits") << QStringLiteral("1380013800") << false;
    QTest::newRow("twelve digits") << QStringLiteral("138001380001") << false;
    QTest::newRow("leading space") << QStringLiteral(" 13800138000") << false;
    // The digits alone would be eleven; the space is not removed but makes the number invalid.
    QTest::newRow("inner space") << QStringLiteral("138 00138000") << false;
    QTest::newRow("dash") << QStringLiteral("138-0013-800") << false;
    QTest::newRow("first digit 2") << QStringLiteral("23800138000") << false;
    QTest::newRow("full-width leading one") << QStringLiteral("１3800138000") << false;
    // A pattern that ends in a dollar sign would also match before a final line feed, so this case
    // needs its own row.
    QTest::newRow("final line feed") << QStringLiteral("13800138000\n") << false;
    QTest::newRow("empty") << QString() << false;
}

// The rule decides both the send button and the submission; a valid number
// is sent exactly as typed.
void TestLoginModel::phoneRule()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    auto model = makeModel();
    fill(*model, Mode::Login, Tab::Code);
    // Replaces the valid number that fill() has set; the rest of the form stays valid, so only the
    // phone can be refused.
    model->setPhone(typed);
    QCOMPARE(model->phoneOk(), ok);

    model->sendCode();
    if (!ok) {
        QCOMPARE(model->toast(), invalidPhone);
        submitAndWait(*model);
        QCOMPARE(model->toast(), invalidPhone);
        // Neither the send button nor the submission let a request out, and the countdown did not
        // start.
        QCOMPARE(service.requests().size(), 0);
        QCOMPARE(model->countdown(), 0);
        return;
    }
    // The request is on its way when sendCode() returns, so its arrival is waited for.
    QTRY_COMPARE(service.requestsTo(apiPath("/auth/sms/send")).size(), 1);
    // The whole body is compared: the phone is its only member, and full-width digits arrive as
    // full-width digits.
    QCOMPARE(service.requestsTo(apiPath("/auth/sms/send")).first().json(), (QJsonObject{{"phone", typed}}));
}

void TestLoginModel::inputChecks_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<Tab>("tab");
    QTest::addColumn<QString>("typedCode");
    QTest::addColumn<QString>("typedPassword");
    QTest::addColumn<QString>("toast"); // of a failed check; empty when sent
    QTest::addColumn<QByteArray>("path"); // where it was sent
    // The members of the request in alphabetical order, because QJsonObject gives its keys sorted.
    QTest::addColumn<QStringList>("members");

    const QString shortCode = QStringLiteral("请输入 6 位短信验证码");
    const QString shortPassword = QStringLiteral("请输入至少 6 位登录密码");
    const QStringList sms{"code", "phone"};
    const QStringList pwd{"password", "phone"};
    const QStringList all{"code", "password", "phone"};
    QTest::newRow("sms, five") << Mode::Login << Tab::Code << "12345"
                               << "" << shortCode << QByteArray() << QStringList();
    // Six is a minimum, not the exact length: seven characters are sent on for the service to
    // judge.
    QTest::newRow("sms, seven, no password") << Mode::Login << Tab::Code << "1234567"
                                             << "" << QString() << apiPath("/auth/login/sms") << sms;
    // Each accent is two code units, "e" and a combining mark. The twelve units show as six
    // characters, and that is enough.
    QTest::newRow("sms, six accents") << Mode::Login << Tab::Code
                                      << QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301") << "" << QString()
                                      << apiPath("/auth/login/sms") << sms;
    // Each emoji with its skin tone is two code points and four UTF-16 units. Five of them make 20
    // units but only five visible characters, so the length is counted in characters as seen.
    QTest::newRow("sms, five emoji") << Mode::Login << Tab::Code
                                     << QStringLiteral("👍🏽👍🏽👍🏽👍🏽👍🏽") << "" << shortCode
                                     << QByteArray() << QStringList();
    QTest::newRow("pwd, five") << Mode::Login << Tab::Pwd << ""
                               << "12345" << shortPassword << QByteArray() << QStringList();
    // On the password tab an empty code is no obstacle and is not sent.
    QTest::newRow("pwd, no code") << Mode::Login << Tab::Pwd << ""
                                  << "abcdef" << QString() << apiPath("/auth/login/password") << pwd;
    // Registration needs both fields whatever the tab: here the code is refused although the
    // password tab is chosen.
    QTest::newRow("register, short code") << Mode::Register << Tab::Pwd << "1"
                                          << "abcdef" << shortCode << QByteArray() << QStringList();
    // The counterpart: the code tab is chosen, the code is long enough, and the password is still
    // checked.
    QTest::newRow("register, short password") << Mode::Register << Tab::Code << "123456"
                                              << "abc" << shortPassword << QByteArray() << QStringList();
    // The two spaces count towards the six characters and are sent with the rest; trimmed to
    // "abcd", the password would be refused.
    QTest::newRow("register") << Mode::Register << Tab::Code << "123456"
                              << " abcd " << QString() << apiPath("/auth/register") << all;
}

void TestLoginModel::inputChecks()
{
    QFETCH(Mode, mode);
    QFETCH(Tab, tab);
    QFETCH(QString, typedCode);
    QFETCH(QString, typedPassword);
    QFETCH(QString, toast);
    QFETCH(QByteArray, path);
    QFETCH(QStringList, members);
    auto model = makeModel();
    // Puts the form into a valid state first; the next two lines then set the values of the row.
    fill(*model, mode, tab);
    model->setCode(typedCode);
    model->setPassword(typedPassword);
    QCOMPARE(model->needCode(), mode == Mode::Register || tab == Tab::Code);
    QCOMPARE(model->needPwd(), mode == Mode::Register || tab == Tab::Pwd);
    // All three endpoints would accept the request, so a form sent to the wrong one shows up in
    // the path and not as a failed sign-in.
    service.scriptApi(QStringLiteral("/auth/login/sms"), StandInService::Reply::json(200, {{"token", "T"}}));
    service.scriptApi(QStringLiteral("/auth/login/password"), StandInService::Reply::json(200, {{"token", "T"}}));
    service.scriptApi(QStringLiteral("/auth/register"), StandInService::Reply::json(200, {{"token", "T"}}));

    submitAndWait(*model);
    // A form refused by the checks must not reach the service, and no sign-in may be reported.
    if (!toast.isEmpty()) {
        QCOMPARE(model->toast(), toast);
        QCOMPARE(service.requests().size(), 0);
        QCOMPARE(successes, 0);
        return;
    }
    QCOMPARE(service.requests().size(), 1);
    const StandInService::Request sent = service.requests().first();
    QCOMPARE(sent.path, path);
    QCOMPARE(sent.method, QByteArray("POST"));
    // Nobody is signed in yet, so the request must not carry a token.
    QVERIFY(!sent.hasHeader("authorization"));
    // The exact list of keys: a field not needed for this kind of sign-in must not be sent along,
    // not even empty.
    QCOMPARE(sent.json().keys(), members);
    QCOMPARE(sent.json().value("phone").toString(), phone);
    if (members.contains("code"))
        QCOMPARE(sent.json().value("code").toString(), typedCode); // as typed, nothing trimmed
    if (members.contains("password"))
        QCOMPARE(sent.json().value("password").toString(), typedPassword);
    // The signal comes once for each successful submission.
    QCOMPARE(successes, 1);
    QCOMPARE(model->toast(),
             mode == Mode::Register ? QStringLiteral("注册成功，正在进入工作台…")
                                    : QStringLiteral("登录成功，正在进入工作台…"));
}

// Only a devCode that is non-empty text or a number is shown. Other kinds lead to the plain
// notice, and the countdown starts with any 200 reply.
void TestLoginModel::codeReplies_data()
{
    QTest::addColumn<StandInService::Reply>("reply");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<int>("countdown");
    using Reply = StandInService::Reply;
    const QString notice = QStringLiteral("验证码已发送，请查看手机短信");
    QTest::newRow("text") << Reply::json(200, {{"devCode", "123456"}})
                          << QStringLiteral("验证码已发送 · 演示验证码 123456") << 60;
    // A number is shown by its digits, just like text.
    QTest::newRow("number") << Reply::json(200, {{"devCode", 4821}}) << QStringLiteral("验证码已发送 · 演示验证码 4821")
                            << 60;
    // 012 is no JSON number because of its leading zero, so the body cannot be read. The status is
    // still 200, so the code counts as sent.
    QTest::newRow("not JSON") << Reply::raw(200, R"({"devCode": 012})", "application/json") << notice << 60;
    QTest::newRow("boolean") << Reply::json(200, {{"devCode", true}}) << notice << 60;
    QTest::newRow("empty text") << Reply::json(200, {{"devCode", ""}}) << notice << 60;
    QTest::newRow("null") << Reply::json(200, {{"devCode", QJsonValue::Null}}) << notice << 60;
    QTest::newRow("absent") << Reply::json(200, {}) << notice << 60;
    // The service's own text is shown, and the countdown stays at 0 so that another try is
    // possible at once.
    QTest::newRow("service error") << Reply::json(429, {{"error", "发送太频繁"}}) << QStringLiteral("发送太频繁") << 0;
    // Without a JSON error the toast is made from the status code.
    QTest::newRow("status only") << Reply::raw(503, "<html/>", "text/html") << QStringLiteral("服务请求失败(503)") << 0;
    // An empty error text would make an empty toast, so a fixed sentence takes its place.
    QTest::newRow("empty message") << Reply::json(429, {{"error", ""}}) << QStringLiteral("验证码发送失败") << 0;
}

void TestLoginModel::codeReplies()
{
    QFETCH(StandInService::Reply, reply);
    QFETCH(QString, toast);
    QFETCH(int, countdown);
    auto model = makeModel();
    model->setPhone(phone);
    service.scriptApi(QStringLiteral("/auth/sms/send"), reply);
    model->sendCode();
    // Set before sendCode() returns, while the reply is still to come; the next line waits for it
    // to be replaced.
    QCOMPARE(model->toast(), QStringLiteral("正在发送验证码…"));
    QTRY_COMPARE(model->toast(), toast);
    // Read right after the toast has changed, before the first second is over, so a started
    // countdown still stands at 60.
    QCOMPARE(model->countdown(), countdown);
    // The demonstration code is shown, never logged.
    for (const QString &event : TestSupport::logEvents())
        QVERIFY2(!event.contains(QStringLiteral("123456")) && !event.contains(QStringLiteral("4821")),
                 qPrintable(event));
}

void TestLoginModel::countdownBlocksResendAndRunsOut()
{
    auto model = makeModel();
    model->setPhone(phone);
    service.scriptApi(QStringLiteral("/auth/sms/send"), StandInService::Reply::json(200, {{"devCode", "123456"}}));
    model->sendCode();
    QTRY_COMPARE(model->countdown(), 60);
    // One step within a second and a half shows that the countdown runs in seconds.
    QTRY_COMPARE_WITH_TIMEOUT(model->countdown(), 59, 1500);

    // A press during the countdown sends nothing and keeps the toast.
    model->setToast(QStringLiteral("保持"));
    // Counts on the client's side, at once. The service's list alone could miss a request that is
    // still on its way.
    const ClientTraffic traffic;
    model->sendCode();
    QCOMPARE(traffic.made(), 0);
    QCOMPARE(service.requestsTo(apiPath("/auth/sms/send")).size(), 1);
    QCOMPARE(model->toast(), QStringLiteral("保持"));

    // Run the rest of the countdown quickly: it ends at 0 and stops.
    auto *timer = model->findChild<QTimer *>();
    // Finds the timer through the object tree, which works as long as the countdown's timer is a
    // child of the model and the only one there.
    QVERIFY(timer && timer->isActive());
    // At 5 ms a step the remaining 59 steps take about a third of a second instead of a minute.
    timer->setInterval(5);
    QTRY_COMPARE(model->countdown(), 0);
    // A timer still running at 0 would count on below it.
    QVERIFY(!timer->isActive());
    // With the countdown over, the same button sends again: two requests in total.
    model->sendCode();
    QTRY_COMPARE(service.requestsTo(apiPath("/auth/sms/send")).size(), 2);
}

void TestLoginModel::passwordSignInStoresSessionAndRemembers()
{
    auto model = makeModel();
    fill(*model, Mode::Login, Tab::Pwd, true);
    // The expiry comes as a number and the user is missing, which the stored file has to cover:
    // the number becomes the text "1767225600" and the user becomes null.
    service.scriptApi(QStringLiteral("/auth/login/password"),
                      StandInService::Reply::json(200, {{"token", "tok-9"}, {"expiresAt", 1767225600}}));
    submitAndWait(*model);

    QCOMPARE(successes, 1);
    QCOMPARE(model->toast(), QStringLiteral("登录成功，正在进入工作台…"));
    QCOMPARE(sessionFile(), (QJsonObject{{"expiresAt", "1767225600"}, {"token", "tok-9"}, {"user", QJsonValue::Null}}));
    QVERIFY(session->signedIn());
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(TestSupport::sessionFilePath()).constData(), &info), 0);
    // The mask drops the bits for the file type. What remains must be read and write for the owner
    // alone, because the file holds the token.
    QCOMPARE(info.st_mode & 0777, 0600u);
    QCOMPARE(TestSupport::logEvents().last(), QStringLiteral("native_login_ok mode=login tab=pwd"));
    // The pair is saved after the sign-in has been reported, so it may not be there yet when
    // loading ends.
    QTRY_VERIFY(remembered().has_value());
    QCOMPARE(remembered()->phone, phone);
    QCOMPARE(remembered()->password, password);

    // The same sign-in with remember off forgets the pair.
    model->setRememberPwd(false);
    service.scriptApi(QStringLiteral("/auth/login/password"),
                      StandInService::Reply::json(
                          200, {{"token", "tok-10"}, {"expiresAt", "2027"}, {"user", QJsonObject{{"id", 7}}}}));
    // The form is not filled again, as it still holds the phone and the password of the first
    // sign-in.
    submitAndWait(*model);
    // An expiry given as text is kept as it is, and a user object is stored whole. Nothing of the
    // first session remains.
    QCOMPARE(sessionFile(),
             (QJsonObject{{"expiresAt", "2027"}, {"token", "tok-10"}, {"user", QJsonObject{{"id", 7}}}}));
    // Signing in by password with the box off deletes the stored pair, again a moment after the
    // reply.
    QTRY_VERIFY(!remembered().has_value());
}

void TestLoginModel::onlyPasswordSignInsTouchTheRememberedPair()
{
    // A password other than the one in the form, so that overwriting the pair would be noticed as
    // well as deleting it.
    QCoro::waitFor(AuthStore().saveRemembered(QStringLiteral("13000000000"), QStringLiteral("kept-pass")));
    service.scriptApi(QStringLiteral("/auth/login/sms"), StandInService::Reply::json(200, {{"token", "T"}}));
    service.scriptApi(QStringLiteral("/auth/register"), StandInService::Reply::json(200, {{"token", "T"}}));
    struct Case
    {
        Mode mode;
        Tab tab;
        const char *event;
    };
    const Case cases[] = {
        {Mode::Login, Tab::Code, "native_login_ok mode=login tab=code"},
        {Mode::Register, Tab::Pwd, "native_login_ok mode=register tab=pwd"},
        {Mode::Register, Tab::Code, "native_login_ok mode=register tab=code"},
    };
    for (const Case &c : cases) {
        // This loads the stored pair into the form and may tick the box; fill() below overwrites
        // both.
        auto model = makeModel();
        fill(*model, c.mode, c.tab, false); // remember off: still no change
        submitAndWait(*model);
        QCOMPARE(TestSupport::logEvents().last(), QString::fromLatin1(c.event));
        // The Secret Service answers in order, so this read comes after any change the sign-in
        // might have asked for.
        QVERIFY(remembered().has_value());
        QCOMPARE(remembered()->password, QStringLiteral("kept-pass"));
    }
}

void TestLoginModel::replyWithoutTokenFails()
{
    auto model = makeModel();
    fill(*model, Mode::Login, Tab::Pwd, true);
    // No token, an empty one and one that is a number: each comes with status 200 and must still
    // count as a failed sign-in.
    for (const QJsonObject &reply :
         {QJsonObject{{"user", QJsonObject{}}}, QJsonObject{{"token", ""}}, QJsonObject{{"token", 5}}}) {
        service.scriptApi(QStringLiteral("/auth/login/password"), StandInService::Reply::json(200, reply));
        submitAndWait(*model);
        QCOMPARE(model->toast(), QStringLiteral("服务未返回登录凭证"));
        QCOMPARE(TestSupport::logEvents().last(), QStringLiteral("native_login_fail 服务未返回登录凭证"));
    }
    QCOMPARE(successes, 0);
    QVERIFY(!QFile::exists(TestSupport::sessionFilePath()));
    QVERIFY(!session->signedIn());
    // The box was ticked, but a pair is remembered only after a sign-in that worked.
    QVERIFY(!remembered().has_value());
    QCOMPARE(model->password(), password); // the form stays for another try
    QCOMPARE(model->tab(), Tab::Pwd);
}

void TestLoginModel::failures_data()
{
    QTest::addColumn<StandInService::Reply>("reply");
    QTest::addColumn<bool>("closedPort");
    QTest::addColumn<QString>("toast"); // a prefix for transport failures
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("typedCode"); // in the code field, not sent on the password tab
    using Reply = StandInService::Reply;
    // The toast keeps the line breaks. In the log each of the two characters becomes a space,
    // hence the two spaces there.
    QTest::newRow("error text with line breaks")
        << Reply::json(401, {{"error", "密码错误\r\n请重试"}}) << false << QStringLiteral("密码错误\r\n请重试")
        << QStringLiteral("native_login_fail 密码错误  请重试") << code;
    // The service may repeat what was typed. The toast shows it, while the log gets *** in place
    // of the phone and of the password.
    QTest::newRow("message echoing the number and the password")
        << Reply::json(403, {{"message", "手机号 " + phone + " 密码 " + password}}) << false
        << QStringLiteral("手机号 ") + phone + " 密码 " + password
        << QStringLiteral("native_login_fail 手机号 *** 密码 ***") << code;
    QTest::newRow("status only") << Reply::raw(500, "oops", "text/plain") << false
                                 << QStringLiteral("服务请求失败(500)")
                                 << QStringLiteral("native_login_fail 服务请求失败(500)") << code;
    // Were the unsent code 5 masked as well, the 500 in the log would turn into ***00.
    QTest::newRow("a code typed earlier and not sent is not masked")
        << Reply::raw(500, "oops", "text/plain") << false << QStringLiteral("服务请求失败(500)")
        << QStringLiteral("native_login_fail 服务请求失败(500)") << QStringLiteral("5");
    // The text after the colon depends on the system, so only the beginning of the toast is given
    // and the log text is left empty, which skips the exact comparison.
    QTest::newRow("closed port") << Reply() << true << QStringLiteral("网络请求失败：") << QString() << code;
    QTest::newRow("empty message") << Reply::json(401, {{"error", ""}}) << false
                                   << QStringLiteral("登录失败，请稍后再试") << QString() << code;
}

void TestLoginModel::failures()
{
    QFETCH(StandInService::Reply, reply);
    QFETCH(bool, closedPort);
    QFETCH(QString, toast);
    QFETCH(QString, logged);
    QFETCH(QString, typedCode);
    StandInService gone;
    if (closedPort) {
        // Started and stopped again, so that the client's root points to a port where nothing
        // listens any more.
        QVERIFY(gone.startAsServiceRoot());
        gone.stop();
    }
    auto model = makeModel();
    fill(*model, Mode::Login, Tab::Pwd, true);
    model->setCode(typedCode);
    service.scriptApi(QStringLiteral("/auth/login/password"), reply);
    submitAndWait(*model);
    // Done before the first check, since a failing one returns and would leave the later tests
    // with a dead root.
    if (closedPort)
        service.useAsServiceRoot();

    // Compared by its beginning, which for most rows is the whole text and for the closed port the
    // fixed part of it.
    QVERIFY2(model->toast().startsWith(toast), qPrintable(model->toast()));
    const QString event = TestSupport::logEvents().last();
    if (!logged.isEmpty())
        QCOMPARE(event, logged);
    QVERIFY(event.startsWith(QStringLiteral("native_login_fail ")));
    // Whatever the service sends, one event has to stay on one line of the log.
    QVERIFY(!event.contains(QLatin1Char('\n')) && !event.contains(QLatin1Char('\r')));
    QCOMPARE(successes, 0);
    QVERIFY(!QFile::exists(TestSupport::sessionFilePath()));
    QVERIFY(!model->loading());
}

// What the user changes while a request runs does not decide what is
// remembered or logged: the values of the press do.
void TestLoginModel::valuesOfThePressDecideAfterTheReply()
{
    // Held until the box has changed.
    auto reply = StandInService::Reply::json(200, {{"token", "T"}});
    // Both halves of the test use this reply, each releasing it only after the form has been
    // changed.
    reply.held = true;

    // A password sign-in: typing another password meanwhile must not get it remembered.
    auto model = makeModel();
    fill(*model, Mode::Login, Tab::Pwd, true);
    service.scriptApi(QStringLiteral("/auth/login/password"), reply);
    // The values count from here on: the phone, password and tab set below come after the press.
    model->submit();
    model->setPhone(QStringLiteral("13000000001"));
    model->setPassword(QStringLiteral("never-checked"));
    model->setTab(Tab::Code);
    // The request must have arrived before the release, which would otherwise find nothing to
    // answer.
    QTRY_COMPARE(service.heldCount(), 1);
    service.releaseHeld();
    QTRY_VERIFY_WITH_TIMEOUT(!model->loading(), 5000);
    // The log still names the password tab, although the code tab is chosen by now.
    QCOMPARE(TestSupport::logEvents().last(), QStringLiteral("native_login_ok mode=login tab=pwd"));
    QTRY_VERIFY(remembered().has_value());
    // The phone and password of the press were stored, not "never-checked", which the service has
    // never confirmed.
    QCOMPARE(remembered()->phone, phone);
    QCOMPARE(remembered()->password, password);

    // An SMS sign-in: switching to the password tab meanwhile must not delete the pair.
    model = makeModel();
    // The box is off, which for a password sign-in would mean deleting the pair stored by the
    // first half.
    fill(*model, Mode::Login, Tab::Code, false);
    service.scriptApi(QStringLiteral("/auth/login/sms"), reply);
    model->submit();
    model->setTab(Tab::Pwd);
    model->setMode(Mode::Register);
    QTRY_COMPARE(service.heldCount(), 1);
    service.releaseHeld();
    QTRY_VERIFY_WITH_TIMEOUT(!model->loading(), 5000);
    // Neither the password tab nor the registration chosen meanwhile appear here.
    QCOMPARE(TestSupport::logEvents().last(), QStringLiteral("native_login_ok mode=login tab=code"));
    QVERIFY(remembered().has_value());
    // One signal from each of the two models.
    QCOMPARE(successes, 2);
}

void TestLoginModel::secondPressWhileLoadingDoesNothing()
{
    auto reply = StandInService::Reply::json(200, {{"token", "T"}});
    reply.held = true;
    service.scriptApi(QStringLiteral("/auth/login/sms"), reply);
    auto model = makeModel();
    fill(*model, Mode::Login, Tab::Code);
    model->submit();
    // Loading is set within submit() itself, so a second press cannot slip in before the event
    // loop runs.
    QVERIFY(model->loading());
    QCOMPARE(model->toast(), QString());
    // Too short on purpose: if the second press were checked, its toast would give it away.
    model->setCode(QStringLiteral("1"));
    model->submit(); // no check, no toast, no request
    QCOMPARE(model->toast(), QString());
    QTRY_COMPARE(service.heldCount(), 1);
    service.releaseHeld();
    QTRY_VERIFY(!model->loading());
    // Counted after the first request is over, when a second one would have been seen.
    QCOMPARE(service.requests().size(), 1);
    QCOMPARE(successes, 1);
}

void TestLoginModel::rememberedPairFillsOnlyEmptyFields_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("typedPhone");
    QTest::addColumn<QString>("typedPassword");
    QTest::addColumn<QString>("phoneAfter");
    QTest::addColumn<QString>("passwordAfter");
    QTest::addColumn<bool>("filled"); // remember ticked and the password tab chosen
    QTest::newRow("empty form") << true << ""
                                << "" << phone << password << true;
    // A typed phone is kept, and the empty password is filled nevertheless; the box and the tab
    // follow the password.
    QTest::newRow("typed phone") << true << "13000000000"
                                 << ""
                                 << "13000000000" << password << true;
    // A typed password is kept. Only the phone is filled, so the box stays off and the tab stays
    // on the code.
    QTest::newRow("typed password") << true << ""
                                    << "mine12" << phone << "mine12" << false;
    // The defaults: empty fields, remember off and the code tab.
    QTest::newRow("nothing stored") << false << ""
                                    << ""
                                    << ""
                                    << "" << false;
}

void TestLoginModel::rememberedPairFillsOnlyEmptyFields()
{
    QFETCH(bool, stored);
    QFETCH(QString, typedPhone);
    QFETCH(QString, typedPassword);
    QFETCH(QString, phoneAfter);
    QFETCH(QString, passwordAfter);
    QFETCH(bool, filled);
    if (stored)
        QCoro::waitFor(AuthStore().saveRemembered(phone, password));

    // Not made by makeModel(), which would wait for the stored pair; here the typing has to come
    // before the answer.
    LoginModel model;
    model.loadRemembered();
    model.loadRemembered(); // asks once
    // Typed before the Secret Service answered.
    model.setPhone(typedPhone);
    model.setPassword(typedPassword);
    // Waits for a later read to be answered, so the model's own has been answered by then; the
    // next line lets the model take it in.
    remembered();
    QCoreApplication::processEvents();

    QCOMPARE(model.phone(), phoneAfter);
    QCOMPARE(model.password(), passwordAfter);
    QCOMPARE(model.rememberPwd(), filled);
    QCOMPARE(model.tab(), filled ? Tab::Pwd : Tab::Code);
    QCOMPARE(model.mode(), Mode::Login);
    // Filling the form is silent, also when nothing is stored.
    QCOMPARE(model.toast(), QString());
}

// A remembered password fills the sign-in form only: "去注册" clears it unless
// it was typed over, so a new account is never registered with the previous
// seller's password unseen; back in sign-in it stands again while the field
// is empty.
void TestLoginModel::rememberedPasswordStaysOutOfRegistration_data()
{
    QTest::addColumn<bool>("registerFirst"); // "去注册" before the Secret Service answered
    QTest::addColumn<QString>("typedInLogin");
    QTest::addColumn<QString>("typedInRegister");
    QTest::addColumn<QString>("inRegister");
    QTest::addColumn<QString>("backInLogin");
    // The stored password disappears on going to registration and is back on returning.
    QTest::newRow("remembered") << false << ""
                                << ""
                                << "" << password;
    // The answer arrives while registration is shown. The password must not appear there, but it
    // must be remembered for the way back.
    QTest::newRow("filled while registering") << true << ""
                                              << ""
                                              << "" << password;
    // Once typed over, the password is the user's own and goes along into registration and back.
    QTest::newRow("typed over") << false << "mine-12"
                                << ""
                                << "mine-12"
                                << "mine-12";
    // On the way back the field is not empty, so the typed password stays and the stored one does
    // not replace it.
    QTest::newRow("typed in registration") << false << ""
                                           << "new-pw-9"
                                           << "new-pw-9"
                                           << "new-pw-9";
}

void TestLoginModel::rememberedPasswordStaysOutOfRegistration()
{
    QFETCH(bool, registerFirst);
    QFETCH(QString, typedInLogin);
    QFETCH(QString, typedInRegister);
    QFETCH(QString, inRegister);
    QFETCH(QString, backInLogin);
    QCoro::waitFor(AuthStore().saveRemembered(phone, password));
    service.scriptApi(QStringLiteral("/auth/register"), StandInService::Reply::json(200, {{"token", "T"}}));

    LoginModel model;
    // Switches before loading, so that the stored pair arrives in a model that is already
    // registering.
    if (registerFirst)
        model.setMode(Mode::Register);
    model.loadRemembered();
    remembered();
    QCoreApplication::processEvents();
    // The box is ticked by the stored pair even when the pair arrives during registration.
    QCOMPARE(model.rememberPwd(), true);
    if (!typedInLogin.isEmpty())
        model.setPassword(typedInLogin);

    model.setMode(Mode::Register);
    if (!typedInRegister.isEmpty())
        model.setPassword(typedInRegister);
    QCOMPARE(model.password(), inRegister);
    // Changing only the phone and registering: refused unless a password was typed.
    model.setPhone(QStringLiteral("13700000001"));
    // Phone and code are valid, so a refusal can only come from the password.
    model.setCode(code);
    submitAndWait(model);
    const auto registrations = service.requestsTo(apiPath("/auth/register"));
    // An empty field is refused before anything is sent; otherwise the request must carry the
    // password that is visible in the form.
    if (inRegister.isEmpty()) {
        QCOMPARE(model.toast(), QStringLiteral("请输入至少 6 位登录密码"));
        QVERIFY(registrations.isEmpty());
    } else {
        QCOMPARE(registrations.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(registrations.first().body).object().value("password").toString(), inRegister);
    }

    model.setMode(Mode::Login);
    // Checked after the submission too, so neither a refusal nor a finished registration may
    // change which password comes back.
    QCOMPARE(model.password(), backInLogin);
}

// A page that goes while its requests run shows nothing more, but what a
// sign-in reply grants is kept: the session, and the remembered pair decided
// as the box stood at the press.
void TestLoginModel::modelGoneBeforeReplies()
{
    QCoro::waitFor(AuthStore().saveRemembered(phone, password));
    // One reply serves both endpoints: the token and expiry are for the sign-in, the devCode for
    // the code request.
    auto granted = StandInService::Reply::json(200, {{"token", "T"}, {"expiresAt", 1e20}, {"devCode", "1"}});
    granted.held = true; // until the page is gone
    service.scriptApi(QStringLiteral("/auth/sms/send"), granted);
    service.scriptApi(QStringLiteral("/auth/login/password"), granted);

    // Goes while its read is still running. There is nothing to compare; the test has to get past
    // the late answer without the model being touched.
    auto reader = std::make_unique<LoginModel>(); // gone before the Secret Service answers
    reader->loadRemembered();
    reader.reset();

    auto model = makeModel(); // filled from the remembered pair, password tab
    // Shows that the stored pair has filled the form, so phone and password are there without
    // fill().
    QCOMPARE(model->tab(), Tab::Pwd);
    // Must follow the loading, which ticks the box. Off at the press, it asks for the pair to be
    // deleted.
    model->setRememberPwd(false);
    model->sendCode();
    model->submit();
    // Both requests have been started and neither has been answered. Destroying the model must not
    // take them back.
    model.reset();
    // Waits for both to arrive before the release, so that both replies find the model gone.
    QTRY_COMPARE(service.requests().size(), 2);
    service.releaseHeld();
    QTRY_VERIFY(QFile::exists(TestSupport::sessionFilePath()));
    // The session belongs to the test and outlives the model, so the reply can still sign it in.
    // 1e20 is beyond 64 bits, yet is expected as a 1 and twenty zeros.
    QVERIFY(session->signedIn());
    // An integral expiry is plain digits, however large.
    QCOMPARE(sessionFile(),
             (QJsonObject{{"expiresAt", "100000000000000000000"}, {"token", "T"}, {"user", QJsonValue::Null}}));
    QCOMPARE(TestSupport::logEvents().last(), QStringLiteral("native_login_ok mode=login tab=pwd"));
    // The pair goes, as the box was off at the press, even though no model is left to ask.
    QTRY_VERIFY(!remembered().has_value());
    // The signal belongs to the model and is not sent after its end, although the sign-in itself
    // took effect.
    QCOMPARE(successes, 0);
}

void TestLoginModel::cleanupTestCase()
{
    // After one more sign-in that remembers the pair, nothing the user typed
    // is in any file of the client: log, session, settings (the Secret Service
    // keeps its own files elsewhere).
    auto model = makeModel();
    // Registration sends phone, code and password together, so all three have been in use before
    // the scan. init() does not run before this step, so the session is the one of the last test.
    fill(*model, Mode::Register, Tab::Code);
    service.scriptApi(QStringLiteral("/auth/register"), StandInService::Reply::json(200, {{"token", "T"}}));
    submitAndWait(*model);
    // The second sign-in stores the pair, the case in which a password is most likely to end up in
    // a file.
    fill(*model, Mode::Login, Tab::Pwd, true);
    service.scriptApi(QStringLiteral("/auth/login/password"), StandInService::Reply::json(200, {{"token", "T"}}));
    submitAndWait(*model);
    QVERIFY(QFile::exists(TestSupport::sessionFilePath()));
    // The password is stored at this moment, so not finding it in the files means something.
    QVERIFY(remembered().has_value());

    QStringList scanned;
    // Hidden entries are included, because settings and logs usually lie in directories whose
    // names begin with a dot.
    QDirIterator files(TestSupport::homePath(), QDir::Files | QDir::AllDirs | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        // The iterator also gives directories and special files such as sockets, which cannot be
        // searched for text.
        if (!files.fileInfo().isFile())
            continue;
        QFile file(files.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        scanned << files.fileName();
        // Searches the raw bytes and not the parsed contents, so the place and format of a copy do
        // not matter.
        for (const QString &secret : {phone, code, password})
            QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(file.fileName() + " holds " + secret));
    }
    // Shows that the scan reached the files that matter; an empty or wrong directory would
    // otherwise pass.
    QVERIFY2(scanned.contains(QStringLiteral("mavelo-client.log")), qPrintable(scanned.join(' ')));
    QVERIFY(scanned.contains(QStringLiteral("backend-session.json")));
    // Leaves no pair behind in the Secret Service, which the removal of files would not reach.
    QCoro::waitFor(AuthStore().clearRemembered());
}

MAVELO_TEST_MAIN(TestLoginModel)
#include "tst_loginmodel.moc"
