#include "TestSupport.h"
#include "ViewTesting.h"

#include "StandInService.h"
#include "service/AuthStore.h"
#include "signin/LoginModel.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>

#include <memory>

// The sign-in page offscreen: rows, texts, enabled states and key sizes of its
// three states, what the card's own buttons do, and the showcase pictures.
// With MAVELO_GRAB_DIR set, each state is also saved as a PNG to look at.
class TestLoginView : public QObject
{
    Q_OBJECT

private:
    StandInService service;
    SignedInSession session;
    QQmlEngine engine;
    std::unique_ptr<QQuickWidget> view;

    QQuickItem *root() const { return view->rootObject(); }
    LoginModel *model() const { return root()->property("m").value<LoginModel *>(); }
    QQuickItem *item(const char *name) const
    {
        auto *found = root()->findChild<QQuickItem *>(QLatin1String(name));
        if (!found)
            qWarning("no item named %s", name);
        return found;
    }
    QString text(const char *name) const { return item(name)->property("text").toString(); }
    bool shown(const char *name) const { return item(name)->isVisible(); }
    QRectF sceneRect(const char *name) const
    {
        QQuickItem *it = item(name);
        return it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
    }
    // Font size in design points (tests run at 96 dpi).
    qreal fontSize(const char *name) const
    {
        return item(name)->property("font").value<QFont>().pointSizeF() * 96.0 / 72.0;
    }
    QColor color(const char *name) const { return item(name)->property("color").value<QColor>(); }
    // Lets queued work run, then renders one frame: rendering polishes every
    // layout first, so sizes and positions are settled however loaded the machine is.
    void settle() { ViewTesting::settle(*view); }
    void click(const char *name)
    {
        settle();
        ViewTesting::click(*view, sceneRect(name).center());
    }
    QImage grab(const QString &state) { return ViewTesting::grab(*view, QStringLiteral("login-") + state); }
    // A fresh page over the session, shown at 960×680 (its window not yet
    // waited for); false when the page does not load.
    bool showPage()
    {
        view = std::make_unique<QQuickWidget>(&engine, nullptr);
        view->setResizeMode(QQuickWidget::SizeRootObjectToView);
        if (!ViewTesting::load(*view, QUrl(QStringLiteral("qrc:/Mavelo/LoginView.qml")),
                               {{QStringLiteral("session"), QVariant::fromValue(&session)}}))
            return false;
        view->resize(960, 680);
        view->show();
        return true;
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstFrameIsTheCard();
    void states_data();
    void states();
    void keySizes();
    void widerWindowKeepsPanelsAndCentresCard();
    void narrowWindowKeepsTheWholeCard();
    void tabAndModeKeepInputsAndClearToast();
    void eyeAndRememberFollowModel();
    void toastLineIsPlainAndLeavesNoGap();
    void typingWritesModel();
    void missingPictureFallsBackToFieldColour();
    void sendCodeButtonCountsDown();
    void primaryButtonWhileLoading();
    void rememberedPairArrivesInTheCard();
    void keyboardFocusIsShownAndSpaceActs();
};

void TestLoginView::initTestCase()
{
    QVERIFY(service.startAsServiceRoot());
}

void TestLoginView::init()
{
    QVERIFY(showPage());
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QVERIFY(model());
    // The showcase is built once the page's first frame is drawn.
    QTRY_VERIFY(root()->findChild<QQuickItem *>(QStringLiteral("showcase")));
}

// The first frame is the sign-in card on the showcase's gradient; the
// showcase's texts and pictures follow on the next turn of the event loop,
// and the card stays as the first frame drew it.
void TestLoginView::firstFrameIsTheCard()
{
    QVERIFY(showPage());
    QVERIFY(!root()->findChild<QQuickItem *>(QStringLiteral("showcase")));
    const QImage first = ViewTesting::grabNow(*view, QStringLiteral("login-first-frame"));
    QVERIFY(!root()->findChild<QQuickItem *>(QStringLiteral("showcase")));
    QVERIFY(!model()->pageDrawn());
    const QColor panel = first.pixelColor(20, 340);
    QVERIFY2(panel.red() > 220 && panel.green() < 140 && panel.blue() < 90, qPrintable(panel.name()));

    QTRY_VERIFY(model()->pageDrawn());
    QVERIFY(root()->findChild<QQuickItem *>(QStringLiteral("headline")));
    QVERIFY(model()->rememberedAsked());
    const QImage complete = grab(QStringLiteral("complete"));
    const QRect cardArea(540, 0, 420, 680);
    QCOMPARE(complete.copy(cardArea), first.copy(cardArea));
    QVERIFY(complete.copy(0, 0, 540, 680) != first.copy(0, 0, 540, 680));
}

void TestLoginView::cleanup()
{
    view.reset();
}

void TestLoginView::states_data()
{
    QTest::addColumn<LoginModel::Mode>("mode");
    QTest::addColumn<LoginModel::Tab>("tab");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<bool>("tabs");
    QTest::addColumn<bool>("codeRow");
    QTest::addColumn<bool>("passwordRow");
    QTest::addColumn<bool>("rememberRow");
    QTest::addColumn<QString>("passwordLabel");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("link");

    const QString loginSubtitle = QStringLiteral("登录卖家账号，开始一键上新");
    const QString registerSubtitle = QStringLiteral("注册后默认开通入门版会员，赠送 50 上新积分，可继续充值积分包");
    QTest::newRow("code") << LoginModel::Mode::Login << LoginModel::Tab::Code << loginSubtitle << true << true << false
                          << false << QStringLiteral("登录密码") << QStringLiteral("进入映岚AI工作台")
                          << QStringLiteral("还没有账号？") << QStringLiteral("去注册");
    QTest::newRow("pwd") << LoginModel::Mode::Login << LoginModel::Tab::Pwd << loginSubtitle << true << false << true
                         << true << QStringLiteral("登录密码") << QStringLiteral("进入映岚AI工作台")
                         << QStringLiteral("还没有账号？") << QStringLiteral("去注册");
    QTest::newRow("register") << LoginModel::Mode::Register << LoginModel::Tab::Pwd << registerSubtitle << false << true
                              << true << false << QStringLiteral("设置登录密码") << QStringLiteral("注册并进入工作台")
                              << QStringLiteral("已有账号？") << QStringLiteral("去登录");
}

void TestLoginView::states()
{
    QFETCH(LoginModel::Mode, mode);
    QFETCH(LoginModel::Tab, tab);
    QFETCH(QString, subtitle);
    QFETCH(bool, tabs);
    QFETCH(bool, codeRow);
    QFETCH(bool, passwordRow);
    QFETCH(bool, rememberRow);
    QFETCH(QString, passwordLabel);
    QFETCH(QString, primary);
    QFETCH(QString, prompt);
    QFETCH(QString, link);
    model()->setMode(mode);
    model()->setTab(tab);

    QCOMPARE(text("title"), QStringLiteral("映岚 AI"));
    QCOMPARE(text("subtitle"), subtitle);
    QCOMPARE(shown("tabSwitch"), tabs);
    QCOMPARE(shown("registerGap"), !tabs);
    QVERIFY(shown("phoneRow"));
    QCOMPARE(shown("codeRow"), codeRow);
    QCOMPARE(shown("passwordRow"), passwordRow);
    QCOMPARE(shown("rememberRow"), rememberRow);
    QCOMPARE(item("passwordRow")->property("label").toString(), passwordLabel);
    QCOMPARE(text("primaryLabel"), primary);
    QCOMPARE(text("modePrompt"), prompt);
    QCOMPARE(text("modeLink"), link);
    QVERIFY(!shown("toast"));

    // The selected tab reads in ink on a white tile, the other in sub.
    if (shown("tabSwitch")) {
        const char *selected = tab == LoginModel::Tab::Code ? "tabCode" : "tabPwd";
        const char *other = tab == LoginModel::Tab::Code ? "tabPwd" : "tabCode";
        QVERIFY(item(selected)->property("selected").toBool());
        QVERIFY(!item(other)->property("selected").toBool());
    }
    // Placeholders and the send-code button at rest.
    QCOMPARE(item("phoneField")->property("placeholderText").toString(), QStringLiteral("请输入手机号"));
    if (shown("codeRow")) {
        QCOMPARE(item("codeField")->property("placeholderText").toString(), QStringLiteral("6 位验证码"));
        QCOMPARE(text("sendCodeButton"), QStringLiteral("获取验证码"));
        QVERIFY(item("sendCodeButton")->isEnabled());
    }
    if (shown("passwordRow")) {
        QCOMPARE(item("passwordField")->property("placeholderText").toString(), QStringLiteral("至少 6 位密码"));
        QCOMPARE(item("passwordField")->property("echoMode").toInt(), 2); // TextInput.Password
    }
    QVERIFY(item("primaryButton")->isEnabled());
    QVERIFY(!shown("spinner"));

    // A real picture: the orange panel on the left, the white card on the right.
    const QImage picture = grab(QString::fromLatin1(QTest::currentDataTag()));
    const QColor panel = picture.pixelColor(20, 340);
    QVERIFY2(panel.red() > 220 && panel.green() < 140 && panel.blue() < 90, qPrintable(panel.name()));
    const QRectF card = sceneRect("card");
    QCOMPARE(picture.pixelColor(card.left() + 10, card.center().y()), QColor(Qt::white));
    const QRectF primaryRect = sceneRect("primaryButton");
    const QColor button = picture.pixelColor(primaryRect.left() + 20, primaryRect.center().y());
    QVERIFY2(qAbs(button.red() - 240) < 4 && qAbs(button.green() - 83) < 4, qPrintable(button.name()));
}

void TestLoginView::keySizes()
{
    model()->setTab(LoginModel::Tab::Pwd);
    settle();
    QCOMPARE(item("showcase")->width(), 540.0);
    QCOMPARE(item("card")->width(), 360.0);
    QCOMPARE(sceneRect("beforeAfter"), QRectF(44, sceneRect("beforeAfter").top(), 452, 210));
    QCOMPARE(item("beforeTile")->width(), 225.0);
    QCOMPARE(item("afterTile")->x(), 227.0);
    QCOMPARE(item("beforeAfterBar")->width(), 2.0);
    // Rows, tiles and buttons of the card.
    QCOMPARE(sceneRect("primaryButton").size(), QSizeF(304, 46));
    QCOMPARE(item("tabCode")->height(), 34.0);
    QCOMPARE(item("tabCode")->width(), item("tabPwd")->width());
    QCOMPARE(item("tabSwitch")->height(), 42.0);
    const QRectF phone = sceneRect("phoneField");
    QCOMPARE(phone.height(), 42.0);
    QCOMPARE(sceneRect("phoneRow").width(), 304.0);
    // The card's content starts 28 in; the primary button sits 16 below the rows.
    QCOMPARE(sceneRect("phoneRow").left() - sceneRect("card").left(), 28.0);
    QCOMPARE(sceneRect("primaryButton").top() - sceneRect("rememberRow").bottom(), 16.0);
    QCOMPARE(sceneRect("modeToggle").top() - sceneRect("primaryButton").bottom(), 14.0);
    QCOMPARE(sceneRect("card").bottom() - sceneRect("modeToggle").bottom(), 28.0);
    // Font sizes and colours of the key texts.
    QCOMPARE(fontSize("title"), 26.0);
    const QRgb brand = QColor::fromRgbF(0.941f, 0.325f, 0.106f).rgb();
    const QRgb sub = QColor::fromRgbF(0.541f, 0.51f, 0.463f).rgb();
    QCOMPARE(color("title").rgb(), brand);
    QCOMPARE(color("subtitle").rgb(), sub);
    QCOMPARE(item("modeLink")->property("textColor").value<QColor>().rgb(), brand);
    QCOMPARE(fontSize("subtitle"), 12.0);
    QCOMPARE(fontSize("primaryLabel"), 15.0);
    QCOMPARE(fontSize("headline"), 28.0);
    QCOMPARE(text("headline"), QStringLiteral("国内上新、跨境铺货\n一套图文快速开卖"));
}

void TestLoginView::widerWindowKeepsPanelsAndCentresCard()
{
    view->resize(1400, 900);
    settle();
    QCOMPARE(item("showcase")->width(), 540.0);
    const QRectF card = sceneRect("card");
    QCOMPARE(card.width(), 360.0);
    QCOMPARE(card.center().x(), 540 + (1400 - 540) / 2.0);
    QVERIFY(qAbs(card.center().y() - 450.0) <= 0.5); // centred to the pixel
    // The brand row stays 44 from the top, the footer 44 from the bottom.
    QCOMPARE(sceneRect("brandRow").top(), 44.0);
    QCOMPARE(sceneRect("beforeAfter").width(), 452.0);
}

void TestLoginView::narrowWindowKeepsTheWholeCard()
{
    // The window may be narrower than the two panels (860 minimum, 820 on a
    // small screen): the card area keeps its width and covers the showcase's edge.
    for (int width : {860, 820}) {
        view->resize(width, 680);
        settle();
        const QRectF card = sceneRect("card");
        QCOMPARE(card.width(), 360.0);
        QVERIFY2(card.right() <= width, qPrintable(QString::number(card.right())));
        QCOMPARE(card.center().x(), width - 180.0);
    }
}

void TestLoginView::tabAndModeKeepInputsAndClearToast()
{
    LoginModel *m = model();
    m->setPhone(QStringLiteral("138 abc"));
    m->setCode(QStringLiteral("12"));
    m->setPassword(QStringLiteral("secret1"));

    struct Step
    {
        const char *button;
        LoginModel::Mode mode;
        LoginModel::Tab tab;
    };
    const Step steps[] = {
        {"tabCode", LoginModel::Mode::Login, LoginModel::Tab::Code}, // the selected tab still clears
        {"tabPwd", LoginModel::Mode::Login, LoginModel::Tab::Pwd},
        {"modeLink", LoginModel::Mode::Register, LoginModel::Tab::Pwd},
        {"modeLink", LoginModel::Mode::Login, LoginModel::Tab::Pwd},
    };
    for (const Step &step : steps) {
        m->setToast(QStringLiteral("旧提示"));
        click(step.button);
        QCOMPARE(m->mode(), step.mode);
        QCOMPARE(m->tab(), step.tab);
        QCOMPARE(m->toast(), QString());
        QCOMPARE(m->phone(), QStringLiteral("138 abc"));
        QCOMPARE(m->code(), QStringLiteral("12"));
        QCOMPARE(m->password(), QStringLiteral("secret1"));
    }

    click("forgotButton");
    QCOMPARE(m->toast(), QStringLiteral("可用验证码登录后，在账户设置里重置密码；或联系客服"));
    QCOMPARE(m->tab(), LoginModel::Tab::Pwd);
    QCOMPARE(m->mode(), LoginModel::Mode::Login);
}

void TestLoginView::eyeAndRememberFollowModel()
{
    LoginModel *m = model();
    m->setTab(LoginModel::Tab::Pwd);
    m->setPassword(QStringLiteral("secret1"));

    QCOMPARE(item("eyeIcon")->property("source").toUrl().fileName(), QStringLiteral("signin-eye.svg"));
    QVERIFY(item("eyeIcon")->property("valid").toBool());
    QVERIFY(item("rememberIcon")->property("valid").toBool());
    click("eyeButton");
    QVERIFY(m->showPwd());
    QCOMPARE(item("passwordField")->property("echoMode").toInt(), 0); // TextInput.Normal
    QCOMPARE(item("passwordField")->property("text").toString(), QStringLiteral("secret1"));
    QCOMPARE(item("eyeIcon")->property("source").toUrl().fileName(), QStringLiteral("signin-eye-slash.svg"));
    QVERIFY(item("eyeIcon")->property("valid").toBool());
    click("eyeButton");
    QVERIFY(!m->showPwd());

    QCOMPARE(item("rememberIcon")->property("source").toUrl().fileName(), QStringLiteral("signin-checkbox-off.svg"));
    // The box names the store of this desktop, also to a screen reader.
    QCOMPARE(item("rememberBox")->property("text").toString(), QStringLiteral("记住密码（系统密钥环）"));
    click("rememberBox");
    QVERIFY(m->rememberPwd());
    QCOMPARE(item("rememberIcon")->property("source").toUrl().fileName(), QStringLiteral("signin-checkbox-on.svg"));
    // A change from the model (the remembered sign-in arriving) still reaches the box.
    m->setRememberPwd(false);
    QVERIFY(!item("rememberBox")->property("checked").toBool());
    m->setRememberPwd(true);
    QVERIFY(item("rememberBox")->property("checked").toBool());
    grab(QStringLiteral("pwd-remembered"));
}

void TestLoginView::toastLineIsPlainAndLeavesNoGap()
{
    const qreal bare = item("card")->height();
    const QString outside = QStringLiteral("<b>服务</b> & <a href='x'>链接</a>");
    model()->setToast(outside);
    settle();
    QVERIFY(shown("toast"));
    QCOMPARE(text("toast"), outside);
    QCOMPARE(item("toast")->property("textFormat").toInt(), int(Qt::PlainText));
    QCOMPARE(fontSize("toast"), 11.5);
    QCOMPARE(sceneRect("toast").top() - sceneRect("modeToggle").bottom(), 12.0);
    QVERIFY(item("card")->height() > bare + 12);
    model()->setToast(QStringLiteral("验证码已发送 · 演示验证码 123456"));
    grab(QStringLiteral("code-toast"));
    model()->setToast(QString());
    settle();
    QVERIFY(!shown("toast"));
    QCOMPARE(item("card")->height(), bare);
}

void TestLoginView::typingWritesModel()
{
    LoginModel *m = model();
    click("phoneField");
    QTest::keyClicks(view.get(), QStringLiteral("13x 8001380000099"));
    QCOMPARE(m->phone(), QStringLiteral("13x 8001380000099")); // no filter, no maximum length
    m->setPhone(QStringLiteral("13800138000"));
    QCOMPARE(item("phoneField")->property("text").toString(), QStringLiteral("13800138000"));

    m->setMode(LoginModel::Mode::Register);
    click("passwordField");
    QTest::keyClicks(view.get(), QStringLiteral("abc123"));
    QCOMPARE(m->password(), QStringLiteral("abc123"));
    grab(QStringLiteral("register"));
}

void TestLoginView::missingPictureFallsBackToFieldColour()
{
    QQuickItem *tile = item("beforeTile");
    QVERIFY(tile->property("hasPicture").toBool());
    QVERIFY(item("afterTile")->property("hasPicture").toBool());
    tile->setProperty("source", QUrl(QStringLiteral("qrc:/web/assets/missing.jpg")));
    QVERIFY(!tile->property("hasPicture").toBool());
    const QImage picture = grab(QStringLiteral("missing-picture"));
    const QRectF r = sceneRect("beforeTile");
    const auto isField = [&](QPointF offset) {
        const QColor c = picture.pixelColor((r.topLeft() + offset).toPoint());
        return qAbs(c.red() - 250) <= 1 && qAbs(c.green() - 247) <= 1 && qAbs(c.blue() - 243) <= 1;
    };
    QVERIFY(isField(r.center() - r.topLeft()));
    QCOMPARE(r.size(), QSizeF(225, 210));
    // The badge stays 8 in from the tile's corner: field colour 6 in, the
    // badge 10 in, across and down.
    QVERIFY(isField({20, 6}));
    QVERIFY(!isField({20, 10}));
    QVERIFY(isField({6, 14}));
    QVERIFY(!isField({10, 14}));
}

void TestLoginView::sendCodeButtonCountsDown()
{
    service.scriptApi(QStringLiteral("/auth/sms/send"), StandInService::Reply::json(200, {{"devCode", "123456"}}));
    service.clearRequests();
    model()->setPhone(QStringLiteral("13800138000"));
    click("sendCodeButton");
    QTRY_COMPARE(model()->toast(), QStringLiteral("验证码已发送 · 演示验证码 123456"));
    QCOMPARE(text("sendCodeButton"), QStringLiteral("60s"));
    QVERIFY(!item("sendCodeButton")->isEnabled());
    QCOMPARE(item("sendCodeButton")->property("textColor").value<QColor>().rgb(),
             QColor::fromRgbF(0.541f, 0.51f, 0.463f).rgb());
    grab(QStringLiteral("code-sent"));
    QTRY_COMPARE_WITH_TIMEOUT(text("sendCodeButton"), QStringLiteral("59s"), 1500);

    // A press on the disabled button sends nothing; register mode shows the same seconds.
    click("sendCodeButton");
    click("modeLink");
    QVERIFY(text("sendCodeButton").endsWith(QLatin1Char('s')));
    QVERIFY(!item("sendCodeButton")->isEnabled());
    QCOMPARE(service.requests().size(), 1);
}

void TestLoginView::primaryButtonWhileLoading()
{
    // Held until the second press has landed while the first request is out.
    auto reply = StandInService::Reply::json(200, {{"token", "T"}});
    reply.held = true;
    service.scriptApi(QStringLiteral("/auth/login/password"), reply);
    service.clearRequests();
    LoginModel *m = model();
    QSignalSpy success(m, &LoginModel::signedIn);
    m->setTab(LoginModel::Tab::Pwd);
    m->setPhone(QStringLiteral("13800138000"));
    m->setPassword(QStringLiteral("mavelo123"));
    click("primaryButton");
    QVERIFY(m->loading());
    settle();
    QVERIFY(shown("spinner"));
    QCOMPARE(text("primaryLabel"), QStringLiteral("请稍候…"));
    QVERIFY(!item("primaryButton")->isEnabled());
    grab(QStringLiteral("loading"));
    click("primaryButton"); // ignored
    click("eyeButton"); // the rest of the card still acts
    QVERIFY(m->showPwd());

    QTRY_COMPARE(service.heldCount(), 1);
    service.releaseHeld();
    QTRY_COMPARE(success.size(), 1);
    QCOMPARE(service.requests().size(), 1);
    QCOMPARE(m->toast(), QStringLiteral("登录成功，正在进入工作台…"));
    QVERIFY(item("primaryButton")->isEnabled());
    QVERIFY(!shown("spinner"));
}

void TestLoginView::rememberedPairArrivesInTheCard()
{
    QCoro::waitFor(AuthStore().saveRemembered(QStringLiteral("13800138000"), QStringLiteral("mavelo123")));
    // A page not yet drawn has not asked the keyring; a drawn one has.
    view = std::make_unique<QQuickWidget>(&engine, nullptr);
    QVERIFY(ViewTesting::load(*view, QUrl(QStringLiteral("qrc:/Mavelo/LoginView.qml")),
                              {{QStringLiteral("session"), QVariant::fromValue(&session)}}));
    QVERIFY(model());
    QCoreApplication::processEvents();
    QVERIFY(!model()->rememberedAsked());
    init(); // a new page, which reads the pair once it is drawn
    QTRY_VERIFY(model()->rememberedAsked());
    // The Secret Service answers slowly when the machine is busy.
    QTRY_VERIFY_WITH_TIMEOUT(item("tabPwd")->property("selected").toBool(), 20000);
    QCOMPARE(item("phoneField")->property("text").toString(), QStringLiteral("13800138000"));
    QCOMPARE(item("passwordField")->property("text").toString(), QStringLiteral("mavelo123"));
    QVERIFY(item("rememberBox")->property("checked").toBool());
    settle();
    QVERIFY(shown("rememberRow"));
    QCoro::waitFor(AuthStore().clearRemembered());
}

// Tab reaches every control of the card and marks it (a focus ring, or a
// field's own focus look); a click marks nothing; Space acts on the focused
// tab and on the remember box.
void TestLoginView::keyboardFocusIsShownAndSpaceActs()
{
    model()->setTab(LoginModel::Tab::Pwd);
    settle();
    QQuickWindow *window = view->quickWindow();
    const ViewTesting::TabWalk walk = ViewTesting::walkWithTab(*view, 40);
    const QList<QQuickItem *> &reached = walk.reached;
    const QStringList &unmarked = walk.unmarked;
    grab(QStringLiteral("keyboard-focus"));
    QStringList names;
    for (QQuickItem *it : reached)
        names << it->objectName();
    for (const char *control : {"tabCode", "tabPwd", "phoneField", "passwordField", "eyeButton", "rememberBox",
                                "forgotButton", "primaryButton", "modeLink"})
        QVERIFY2(names.contains(QLatin1String(control)), control);
    QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join(QStringLiteral(", "))));

    // A click focuses the tab without a ring.
    click("phoneField");
    click("tabCode");
    QCOMPARE(window->activeFocusItem(), item("tabCode"));
    QCOMPARE(model()->tab(), LoginModel::Tab::Code);
    QVERIFY(!item("tabCode")->property("visualFocus").toBool());

    // Space on the focused tab and on the remember box.
    QTest::keyClick(view.get(), Qt::Key_Tab);
    QCOMPARE(window->activeFocusItem(), item("tabPwd"));
    QTest::keyClick(view.get(), Qt::Key_Space);
    QTRY_COMPARE(model()->tab(), LoginModel::Tab::Pwd);
    settle();
    const bool remembered = model()->rememberPwd();
    for (int press = 0; press < 40 && window->activeFocusItem() != item("rememberBox"); ++press)
        QTest::keyClick(view.get(), Qt::Key_Tab);
    QTest::keyClick(view.get(), Qt::Key_Space);
    QTRY_COMPARE(model()->rememberPwd(), !remembered);
}

MAVELO_TEST_MAIN(TestLoginView)
#include "tst_loginview.moc"
