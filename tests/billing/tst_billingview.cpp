#include "TestSupport.h"
#include "ViewTesting.h"
#include "TextFaces.h"

#include "BillingFixture.h"
#include "ClientTraffic.h"
#include "StandInService.h"
#include "core/Clock.h"
#include "billing/BillingModel.h"

#include <QJsonArray>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>

#include <memory>

using Reply = StandInService::Reply;

// The billing page offscreen: what each state shows, the colours that carry
// meaning, what its controls do, and the payment sheet, whose QR code is read
// back off the page's own pixels. With MAVELO_GRAB_DIR set, each state is
// also saved as a PNG to look at.
class TestBillingView : public BillingTest
{
    Q_OBJECT

private:
    // One engine serves the views of all tests. It is declared before the view, so the view is
    // destroyed first and doesn't outlive the engine it runs on.
    QQmlEngine engine;
    // Null until show() and again after cleanup(). The helpers below dereference it, so they can
    // be used only in between.
    std::unique_ptr<QQuickWidget> view;

    QQuickItem *root() const { return view->rootObject(); }
    // The page keeps its model in a property called "m"; a page without it yields null, which
    // show() checks before a test goes on to use it.
    BillingModel *model() const { return root()->property("m").value<BillingModel *>(); }

    // Cards and rows repeat the same inner names, such as "buyButton" or "price", so pass the card
    // or row as within to get the right one. A miss returns null and logs the name that was looked
    // for.
    QQuickItem *item(const QString &name, QQuickItem *within = nullptr) const
    {
        QQuickItem *found = ViewTesting::child(within ? within : root(), name);
        if (!found)
            qWarning("no item named %s", qPrintable(name));
        return found;
    }
    QString text(const QString &name, QQuickItem *within = nullptr) const
    {
        // Read through the property system, so it works for whatever item type carries a text,
        // without its C++ class being known here.
        return item(name, within)->property("text").toString();
    }
    QColor color(const QString &name, QQuickItem *within = nullptr) const
    {
        return item(name, within)->property("color").value<QColor>();
    }
    // isVisible() is the effective state: an item whose own flag is set still counts as hidden
    // when one of its ancestors is hidden.
    bool shown(const QString &name) const { return item(name)->isVisible(); }
    // Scene coordinates double as widget positions for click() and as pixel positions in the
    // grabbed pictures, which relies on one picture pixel per scene unit.
    QRectF sceneRect(QQuickItem *it) const { return it->mapRectToScene(QRectF(0, 0, it->width(), it->height())); }

    // Lets queued work run, then renders one frame (which settles every layout).
    void settle() { ViewTesting::settle(*view); }
    // Aims at a point and not at the item, so whatever lies on top there receives the click. An
    // item scrolled out of view has to be scrolled in first.
    void click(QQuickItem *it) { ViewTesting::click(*view, sceneRect(it).center()); }
    QImage grab(const QString &state) { return ViewTesting::grab(*view, QStringLiteral("billing-") + state); }
    // Without running the event loop: the state of this very moment.
    QImage grabNow(const QString &state) { return ViewTesting::grabNow(*view, QStringLiteral("billing-") + state); }
    void show(QSize size = {1360, 860})
    {
        // Replaces any earlier view, which is destroyed by the assignment.
        view = std::make_unique<QQuickWidget>(&engine, nullptr);
        // The page follows the widget's size, which is what lets tests choose a page width through
        // show(size) or a later resize().
        view->setResizeMode(QQuickWidget::SizeRootObjectToView);
        QVERIFY(ViewTesting::load(*view, QUrl(QStringLiteral("qrc:/Mavelo/BillingView.qml")),
                                  {{QStringLiteral("session"), QVariant::fromValue(&session)}}));
        view->resize(size);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QVERIFY(model());
    }
    static bool near(const QColor &a, const QColor &b)
    {
        // Sums the differences of the three channels and ignores alpha. For (240, 83, 27) against
        // (244, 86, 30) that is 4 + 3 + 3 = 10, a match; 4 on each channel makes 12 and fails.
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 12;
    }

    // Must run before show(), as the page asks for these replies on loading. scriptApi() takes the
    // path without the "/mavelo-api" prefix, while scriptOnce() and requestsTo() are given the
    // full path.
    void scriptHistory()
    {
        service.scriptApi(
            QStringLiteral("/me"),
            Reply::json(200,
                        {{"user", QJsonObject{{"points", 1280}, {"used", 720}, {"quota", 2000}, {"tier", "pro"}}}}));
        // One order for each case the rows tell apart: payable, paid, cancelled, and a status the
        // page has no label for. SO3 adds a title too long for its row, SO4 a title with markup
        // and no creation time.
        QJsonArray orders{
            QJsonObject{{"id", "SO1"},
                        {"title", "专业版 套餐"},
                        {"status", "pending"},
                        {"amount", 59},
                        {"createdAt", "2026-03-05T08:09:00Z"}},
            QJsonObject{{"id", "SO2"},
                        {"title", "300 积分 · 约 30 张主图"},
                        {"status", "paid"},
                        {"amount", 35},
                        {"createdAt", "2026-03-04T02:00:00Z"}},
            QJsonObject{{"id", "SO3"},
                        {"title",
                         "一个很长很长的订单标题，长到一行放不下也要截断在行尾而不换行的那种标题，再长一点点，还要更长"
                         "一些才能放不下，所以再写上一大段文字，一直写到这一行无论如何都放不下为止"},
                        {"status", "cancelled"},
                        {"amount", 12},
                        {"createdAt", "2026-03-01T10:00:00Z"}},
            QJsonObject{{"id", "SO4"}, {"title", "<b>企业版</b> 套餐"}, {"status", "unpaid"}, {"amount", 99}},
        };
        // A gain, a loss and a zero change, newest first, with balances that add up: 700 - 10 =
        // 690, then 690 + 590 = 1280, the points that "/me" reports. The first entry alone has a
        // note.
        QJsonArray ledger{
            QJsonObject{{"createdAt", "2026-03-05T08:09:00Z"},
                        {"type", "开通套餐"},
                        {"note", "专业版"},
                        {"change", 590},
                        {"balance", 1280}},
            QJsonObject{{"createdAt", "2026-03-04T08:09:00Z"}, {"type", "平台主图"}, {"change", -10}, {"balance", 690}},
            QJsonObject{{"createdAt", "2026-03-03T08:09:00Z"}, {"type", "校正"}, {"change", 0}, {"balance", 700}},
        };
        service.scriptApi(QStringLiteral("/billing/summary"),
                          Reply::json(200, {{"orders", orders}, {"ledger", ledger}}));
    }

private slots:
    void cleanup()
    {
        // The page goes first, so it can't start new requests while the wait below lets the last
        // ones finish. After a test that has released the view itself, this does nothing.
        view.reset();
        // What the page asked for last comes back before the next test.
        QVERIFY(traffic.waitQuiet());
    }

    void beforeLoading()
    {
        session.signOut(); // nothing loads: the page as it first stands
        show();
        QCOMPARE(text(QStringLiteral("pillText")), QStringLiteral("入门版 · 0 积分"));
        QCOMPARE(text(QStringLiteral("tierStatValue")), QStringLiteral("入门版"));
        QCOMPARE(text(QStringLiteral("pointsStatValue")), QStringLiteral("0"));
        // The used points and both history sections stay hidden until there is data for them;
        // loadedHistory() checks that they appear.
        QVERIFY(!shown(QStringLiteral("usedStat")) && !shown(QStringLiteral("usedDivider")));
        QVERIFY(!shown(QStringLiteral("ordersSection")) && !shown(QStringLiteral("ledgerSection")));
        QVERIFY(!shown(QStringLiteral("payOverlay")) && !shown(QStringLiteral("toast")));

        const QColor brand(240, 83, 27);
        // The expected look of each tier card. The key completes the item name, as in
        // "tierCard_pro", and featured stands for both the badge and the thicker outline.
        const struct
        {
            const char *key;
            const char *button;
            const char *price;
            int features;
            bool featured;
        } tiers[] = {
            {"starter", "开通入门版", "19", 2, false},
            {"pro", "开通专业版", "59", 3, true},
            {"business", "开通企业版", "99", 3, false},
        };
        // Negative means no card has been measured yet, so the first card has nothing to be
        // compared with; each later one is compared with the card before it.
        qreal cardWidth = -1;
        for (const auto &t : tiers) {
            QQuickItem *card = item(QStringLiteral("tierCard_") + t.key);
            QCOMPARE(text(QStringLiteral("buyButton"), card), QString::fromUtf8(t.button));
            QCOMPARE(text(QStringLiteral("price"), card), QString::fromUtf8(t.price));
            QCOMPARE(item(QStringLiteral("badge"), card)->isVisible(), t.featured);
            // The border is a grouped property, which arrives as an object of its own, so its
            // width takes a second property read.
            QCOMPARE(card->property("border").value<QObject *>()->property("width").toReal(), t.featured ? 2.0 : 1.0);
            int features = 0;
            // Starts from the first feature label, goes up two parents to the container of the
            // feature rows, and counts the children that hold such a label. Other children of the
            // container add nothing.
            for (QQuickItem *child : item(QStringLiteral("feature"), card)->parentItem()->parentItem()->childItems())
                features += ViewTesting::child(child, QStringLiteral("feature")) ? 1 : 0;
            QCOMPARE(features, t.features);
            QVERIFY(card->height() >= 240);
            if (cardWidth >= 0)
                QVERIFY(qAbs(card->width() - cardWidth) <= 1); // the row is shared equally
            cardWidth = card->width();
        }
        // The number in a pack's id is not the number of points it shows: "pkg-600" offers 300 and
        // "pkg-2000" offers 990. Both have to be checked from this table, not derived from one
        // another.
        const struct
        {
            const char *id;
            const char *points;
            const char *price;
        } packs[] = {{"pkg-100", "100 积分", "12"}, {"pkg-600", "300 积分", "35"}, {"pkg-2000", "990 积分", "110"}};
        for (const auto &p : packs) {
            QQuickItem *card = item(QStringLiteral("packCard_") + p.id);
            QCOMPARE(text(QStringLiteral("points"), card), QString::fromUtf8(p.points));
            QCOMPARE(text(QStringLiteral("price"), card), QString::fromUtf8(p.price));
            QCOMPARE(text(QStringLiteral("buyButton"), card), QStringLiteral("购买"));
        }
        // Rows 0 to 6 show the model's own cost in the brand colour; row 7 is the free one, with a
        // word in place of a number and in grey.
        for (int i = 0; i < 8; ++i) {
            QQuickItem *row = item(QStringLiteral("costRow_%1").arg(i));
            QCOMPARE(text(QStringLiteral("cost"), row),
                     i == 7 ? QStringLiteral("免费") : QStringLiteral("%1 积分").arg(model()->costs().at(i).points));
            QVERIFY(near(color(QStringLiteral("cost"), row), i == 7 ? QColor(138, 130, 118) : brand));
        }
        // Asks ViewTesting::child() directly, because finding nothing is the expected result here
        // and item() would log a warning for it.
        QVERIFY(!ViewTesting::child(root(), QStringLiteral("costRow_8")));

        // The picture: white page, the pro card's brand outline, field rows.
        const QImage picture = grab(QStringLiteral("before-loading"));
        const QRectF pro = sceneRect(item(QStringLiteral("tierCard_pro")));
        // Half a unit below the card's top edge is still inside its outline, which is 2 units
        // thick on this card.
        QVERIFY(near(picture.pixelColor(pro.center().x(), pro.top() + 0.5), brand));
        // A point close to the left edge, outside the centred column, so it shows the bare page.
        QCOMPARE(picture.pixelColor(5, 400), QColor(Qt::white));
        const QRectF firstCost = sceneRect(item(QStringLiteral("costRow_0")));
        // Sampled 12 units above the row's centre to hit the fill of the row and not its text.
        QVERIFY(near(picture.pixelColor(firstCost.center().x(), firstCost.center().y() - 12), QColor(250, 247, 243)));
    }

    void loadedHistory()
    {
        scriptHistory();
        show();
        // Orders and points come in separate replies, so each is waited for; the arrival of one
        // says nothing about the other.
        QTRY_COMPARE(model()->orders().size(), 4);
        QTRY_COMPARE(model()->userPoints(), qint64(1280));
        QCOMPARE(text(QStringLiteral("pillText")), QStringLiteral("专业版 · 1280 积分"));
        // The dot and the digits from the Latin face, the words from the CJK face.
        const QFont pillFont = item(QStringLiteral("pillText"))->property("font").value<QFont>();
        QCOMPARE(TextFaces::of(pillFont, text(QStringLiteral("pillText")), QStringLiteral(" · 1280 ")),
                 QStringList{QStringLiteral("Nimbus Sans")});
        QCOMPARE(TextFaces::of(pillFont, text(QStringLiteral("pillText")), QStringLiteral("积分")),
                 QStringList{QStringLiteral("Noto Sans CJK SC")});
        QVERIFY(shown(QStringLiteral("usedStat")));
        QCOMPARE(text(QStringLiteral("usedStatValue")), QStringLiteral("720"));
        QVERIFY(shown(QStringLiteral("ordersSection")) && shown(QStringLiteral("ledgerSection")));
        grab(QStringLiteral("loaded"));
        QQuickItem *scroller = item(QStringLiteral("scroller"));
        // The largest scroll position is the content height less the visible height: content of
        // 2000 in a scroller of 800 would end at 1200.
        scroller->setProperty("contentY", scroller->property("contentHeight").toReal() - scroller->height());
        grab(QStringLiteral("loaded-end"));

        const QColor brand(240, 83, 27), sub(138, 130, 118), green(46, 158, 107);
        // In the order of the orders in scriptHistory(). The status "unpaid" has no label and is
        // shown as received, yet it is treated like a pending order: brand colour and a button to
        // pay again.
        const struct
        {
            const char *label;
            QColor colour;
            bool payAgain;
            const char *amount;
        } orders[] = {{"待支付", brand, true, "¥59"},
                      {"已支付", green, false, "¥35"},
                      {"已取消", sub, false, "¥12"},
                      {"unpaid", brand, true, "¥99"}};
        for (int i = 0; i < 4; ++i) {
            QQuickItem *row = item(QStringLiteral("orderRow_%1").arg(i));
            QCOMPARE(text(QStringLiteral("status"), row), QString::fromUtf8(orders[i].label));
            QVERIFY(near(color(QStringLiteral("status"), row), orders[i].colour));
            QCOMPARE(item(QStringLiteral("payAgainButton"), row)->isVisible(), orders[i].payAgain);
            QCOMPARE(text(QStringLiteral("amount"), row), QString::fromUtf8(orders[i].amount));
        }
        // The service sends 08:09 in UTC and the row shows 16:09, eight hours ahead.
        QCOMPARE(text(QStringLiteral("time"), item(QStringLiteral("orderRow_0"))), QStringLiteral("03-05 16:09"));
        // Outside text is shown as it is, never as markup.
        QQuickItem *markup = item(QStringLiteral("title"), item(QStringLiteral("orderRow_3")));
        QCOMPARE(markup->property("text").toString(), QStringLiteral("<b>企业版</b> 套餐"));
        // The text property reads the same whether or not the label renders markup, so the format
        // has to be checked as well.
        QCOMPARE(markup->property("textFormat").toInt(), int(Qt::PlainText));
        // A long title stays on one line, cut at its end.
        QQuickItem *longTitle = item(QStringLiteral("title"), item(QStringLiteral("orderRow_2")));
        QVERIFY(longTitle->property("truncated").toBool());

        // The note follows the type after a dot when there is one. A gain gets a plus sign, while
        // zero has no sign but shares the gain's green.
        const struct
        {
            const char *kind;
            const char *change;
            QColor colour;
        } ledger[] = {{"开通套餐 · 专业版", "+590", green}, {"平台主图", "-10", brand}, {"校正", "0", green}};
        for (int i = 0; i < 3; ++i) {
            QQuickItem *row = item(QStringLiteral("ledgerRow_%1").arg(i));
            QCOMPARE(text(QStringLiteral("kind"), row), QString::fromUtf8(ledger[i].kind));
            QCOMPARE(text(QStringLiteral("change"), row), QString::fromUtf8(ledger[i].change));
            QVERIFY(near(color(QStringLiteral("change"), row), ledger[i].colour));
        }
        QCOMPARE(text(QStringLiteral("balance"), item(QStringLiteral("ledgerRow_0"))), QStringLiteral("余 1280"));
    }

    // Tab reaches every button of the page and marks it with the focus ring,
    // scrolling the column to those below the fold; Space presses the focused one.
    void keyboardFocusIsShownAndSpaceActs()
    {
        scriptHistory();
        // A lower window than the default, so that part of the page starts out below the fold and
        // focus has to scroll to it.
        show({1180, 720});
        QTRY_COMPARE(model()->orders().size(), 4);
        settle();
        QSignalSpy closeSpy(model(), &BillingModel::closeRequested);
        QQuickWindow *window = view->quickWindow();
        const ViewTesting::TabWalk walk = ViewTesting::walkWithTab(*view, 60);
        const QList<QQuickItem *> &reached = walk.reached;
        const QStringList &unmarked = walk.unmarked;
        grab(QStringLiteral("keyboard-focus"));
        QVERIFY2(reached.size() >= 9, qPrintable(QString::number(reached.size()))); // back, 6 buy, 2 pay again, export
        QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join(QStringLiteral(", "))));

        // The walk may have ended on any item, so Tab goes on until the back button has focus. The
        // limit keeps a broken focus chain from looping forever; Space would then land elsewhere
        // and the count below would fail.
        for (int press = 0; press < 60 && window->activeFocusItem() != item(QStringLiteral("backButton")); ++press)
            QTest::keyClick(view.get(), Qt::Key_Tab);
        QTest::keyClick(view.get(), Qt::Key_Space);
        QTRY_COMPARE(closeSpy.count(), 1);
    }

    void buttonsFollowBusy()
    {
        scriptHistory();
        Reply created =
            Reply::json(200, {{"order", QJsonObject{{"id", "B1"}}}, {"payment", QJsonObject{{"qrText", "x"}}}});
        created.held = true; // until the busy page is looked at
        service.scriptOnce(QStringLiteral("/mavelo-api/orders"), created);
        show();
        QTRY_COMPARE(model()->orders().size(), 4);
        settle();
        click(item(QStringLiteral("buyButton"), item(QStringLiteral("packCard_pkg-100"))));
        // Can be checked without waiting: the reply is held, so the order can't finish and clear
        // the flag before the checks below.
        QVERIFY(model()->busy());
        settle();
        // All six buy buttons are disabled, not just the one clicked, so a second order can't be
        // started from another card while the first is being created.
        for (const char *card : {"tierCard_starter", "tierCard_pro", "tierCard_business", "packCard_pkg-100",
                                 "packCard_pkg-600", "packCard_pkg-2000"})
            QVERIFY(!item(QStringLiteral("buyButton"), item(QString::fromLatin1(card)))->isEnabled());
        QVERIFY(!item(QStringLiteral("payAgainButton"), item(QStringLiteral("orderRow_0")))->isEnabled());
        // Exporting doesn't depend on the order under way, so its button stays usable.
        QVERIFY(item(QStringLiteral("exportButton"))->isEnabled());
        QVERIFY(shown(QStringLiteral("toast")));
        QCOMPARE(text(QStringLiteral("toastText")), QStringLiteral("正在生成订单…"));
        grab(QStringLiteral("busy"));
        // The request has to reach the service before releaseHeld(), which could otherwise find
        // nothing to release and leave the page busy.
        QTRY_COMPARE(service.heldCount(), 1);
        service.releaseHeld();
        QTRY_VERIFY(model()->payOpen());
        QVERIFY(!model()->busy());
        // The key sent with the order is the id in the card's name, which ties the button to the
        // item it sells.
        QCOMPARE(service.requestsTo("/mavelo-api/orders").first().json().value("itemKey").toString(),
                 QStringLiteral("pkg-100"));
    }

    // The payment sheet through its states, the code read off the page's
    // pixels as a phone would.
    void paymentSheet()
    {
        // Ends in two Chinese characters, so the code has to carry text beyond ASCII and give it
        // back unchanged.
        const QString link = QStringLiteral("weixin://wxpay/bizpayurl?pr=V1-支付");
        service.scriptOnce(
            QStringLiteral("/mavelo-api/orders"),
            Reply::json(200, {{"order", QJsonObject{{"id", "V1"}}}, {"payment", QJsonObject{{"qrText", link}}}}));
        // Answers the polls while the sheet is open. The order stays pending, and the trade state
        // is what turns into the status text checked further down.
        service.scriptApi(QStringLiteral("/orders/V1/status"),
                          Reply::json(200,
                                      {{"order", QJsonObject{{"status", "pending"}}},
                                       {"payment", QJsonObject{{"tradeState", "USERPAYING"}}}}));
        show();
        QSignalSpy closeSpy(model(), &BillingModel::closeRequested);
        click(item(QStringLiteral("buyButton"), item(QStringLiteral("tierCard_pro"))));
        QTRY_VERIFY(model()->payOpen());
        settle();
        QCOMPARE(text(QStringLiteral("payTitle")), QStringLiteral("专业版 套餐"));
        QCOMPARE(text(QStringLiteral("payAmount")), QStringLiteral("¥59"));
        QCOMPARE(text(QStringLiteral("payGive")), QStringLiteral("+590 积分"));
        QVERIFY(shown(QStringLiteral("qrCode")) && !shown(QStringLiteral("waitingBlock")));
        QVERIFY(!shown(QStringLiteral("paidBlock")));
        QQuickItem *code = item(QStringLiteral("qrCode"));
        QCOMPARE(code->size(), QSizeF(240, 240));

        const QImage picture = grab(QStringLiteral("sheet"));
        // Cuts out the code with 10 more pixels on each side, 260 by 260 in all, so the decoder
        // also sees the margin around it.
        QCOMPARE(BillingFixture::decodeQr(picture.copy(sceneRect(code).toRect().adjusted(-10, -10, 10, 10))),
                 QStringList{link});
        // Crisp: the code's pixels are black or white only.
        const QImage codePixels = picture.copy(sceneRect(code).toRect());
        // Every third pixel each way is enough, 80 by 80 samples. A grey one would mean that the
        // code was smoothed or drawn off the pixel grid.
        for (int y = 0; y < codePixels.height(); y += 3) {
            for (int x = 0; x < codePixels.width(); x += 3) {
                // Drops the alpha byte, so opaque white, 0xffffffff, compares equal to 0xffffff.
                const QRgb p = codePixels.pixel(x, y) & 0xffffff;
                QVERIFY2(p == 0 || p == 0xffffff, qPrintable(QString::number(p, 16)));
            }
        }
        // The backdrop over the back button takes the click; no key reaches it either.
        click(item(QStringLiteral("backButton")));
        QCOMPARE(closeSpy.count(), 0);
        QVERIFY(!item(QStringLiteral("backButton"))->isEnabled());
        QVERIFY(model()->payOpen());

        // Has to exist before the click: it takes the copied text in place of the real desktop and
        // keeps it in a list.
        BillingFixture::FakeDesktop desktop;
        click(item(QStringLiteral("copyButton")));
        QCOMPARE(desktop.copied, QStringList{link});
        QVERIFY(shown(QStringLiteral("toast")));
        // Waited for, because this text arrives with a poll and not with the opening of the sheet.
        QTRY_COMPARE(text(QStringLiteral("payStatus")), QStringLiteral("用户支付中，请在手机上确认"));
        grab(QStringLiteral("sheet-copied"));

        // Paid: the check mark in the code's place; caught the moment the toast says so.
        QImage paidPicture;
        // The context of the connection below. The model outlives this function, and the lambda
        // refers to local variables; scope is declared after paidPicture, so it is destroyed first
        // and ends the connection while the picture still exists.
        QObject scope;
        // The sheet closes by itself soon after payment, too soon for a wait and a normal grab.
        // Grabbing inside the signal, without the event loop, catches it still open, and the null
        // check keeps the first picture.
        connect(model(), &BillingModel::toastChanged, &scope, [&] {
            if (model()->toast().startsWith(QStringLiteral("支付成功")) && paidPicture.isNull())
                paidPicture = grabNow(QStringLiteral("sheet-paid"));
        });
        // Changed only once the handler is connected, so the next poll can't report the payment
        // before anything is there to catch it.
        service.scriptApi(QStringLiteral("/orders/V1/status"),
                          Reply::json(200, {{"order", QJsonObject{{"status", "paid"}}}}));
        // Longer than QTRY's usual five seconds, since the change is seen only when the next poll
        // comes round.
        QTRY_VERIFY_WITH_TIMEOUT(!paidPicture.isNull(), 10000);
        QTRY_VERIFY(!model()->payOpen());
        settle();
        QVERIFY(!shown(QStringLiteral("payOverlay")));
        QVERIFY(item(QStringLiteral("backButton"))->isEnabled());
        // Finding no code counts as proof only because the picture is known not to be null by now.
        QVERIFY(BillingFixture::decodeQr(paidPicture).isEmpty());
        QCOMPARE(model()->toast(), QStringLiteral("支付成功，+590 积分已到账"));
    }

    // An order's title is the service's: reopened on a small window, a long
    // one wraps and is cut, and the sheet stays inside the page.
    void reopenedLongTitleKeepsTheSheetInTheWindow()
    {
        const QString title =
            QStringLiteral(
                "商业版 套餐（年付 · 含 12 个月上新积分与专属客服、批量出片与视频生成的全部权益，另加赠送积分包）")
                .repeated(3);
        service.scriptApi(
            QStringLiteral("/billing/summary"),
            Reply::json(
                200,
                {{"orders",
                  QJsonArray{QJsonObject{{"id", "L1"}, {"title", title}, {"status", "pending"}, {"amount", 999}}}}}));
        // Paying again asks for a new payment of the existing order under its own id; it doesn't
        // create another order.
        service.scriptApi(
            QStringLiteral("/orders/L1/pay"),
            Reply::json(200,
                        {{"order", QJsonObject{{"id", "L1"}}}, {"payment", QJsonObject{{"qrText", "weixin://L1"}}}}));
        show({960, 680});
        QTRY_COMPARE(model()->orders().size(), 1);
        settle();
        QQuickItem *scroller = item(QStringLiteral("scroller"));
        // The order rows are at the lower end of the page, and click() needs its target inside the
        // window.
        scroller->setProperty("contentY", scroller->property("contentHeight").toReal() - scroller->height());
        click(item(QStringLiteral("payAgainButton"), item(QStringLiteral("orderRow_0"))));
        QTRY_VERIFY(model()->payOpen());
        grab(QStringLiteral("sheet-long-title"));
        // The model keeps the whole title; the cut checked below is made by the label alone.
        QCOMPARE(model()->payTitle(), title);
        const QRectF card = sceneRect(item(QStringLiteral("payCard")));
        QVERIFY2(card.left() >= 0 && card.right() <= 960, qPrintable(QDebug::toString(card)));
        QQuickItem *shownTitle = item(QStringLiteral("payTitle"));
        QVERIFY(shownTitle->property("truncated").toBool());
        QVERIFY(sceneRect(shownTitle).width() <= card.width());
    }

    // A reply without a payment link opens no sheet that could only wait.
    void replyWithoutLinkOpensNoSheet()
    {
        // A success status with a payment object that has no link in it, so the failure must be
        // recognised from the content. The service sends no error text, and the toast shows the
        // page's own message.
        service.scriptOnce(QStringLiteral("/mavelo-api/orders"),
                           Reply::json(200, {{"order", QJsonObject{{"id", "N1"}}}, {"payment", QJsonObject{}}}));
        show();
        click(item(QStringLiteral("buyButton"), item(QStringLiteral("packCard_pkg-2000"))));
        QTRY_COMPARE(text(QStringLiteral("toastText")), QStringLiteral("创建订单失败"));
        QVERIFY(!model()->payOpen());
        settle();
        QVERIFY(!shown(QStringLiteral("payOverlay")));
    }

    void leavingThePageStopsPolling()
    {
        // The order never gets paid, so polling has no reason of its own to end during the test.
        service.scriptApi(QStringLiteral("/orders/L1/status"),
                          Reply::json(200, {{"order", QJsonObject{{"status", "pending"}}}}));
        service.scriptOnce(
            QStringLiteral("/mavelo-api/orders"),
            Reply::json(200, {{"order", QJsonObject{{"id", "L1"}}}, {"payment", QJsonObject{{"qrText", "x"}}}}));
        show();
        QSignalSpy closeSpy(model(), &BillingModel::closeRequested);
        // The back button merely asks to be closed. Nothing here answers the request, so the page
        // stays and can be used for the purchase below.
        click(item(QStringLiteral("backButton")));
        QCOMPARE(closeSpy.count(), 1);

        click(item(QStringLiteral("buyButton"), item(QStringLiteral("packCard_pkg-100"))));
        // Two polls show that polling repeats; after a single one, stopping would prove nothing.
        QTRY_VERIFY(service.requestsTo("/mavelo-api/orders/L1/status").size() >= 2);
        // Turns null when the model is destroyed, which shows that the model goes away together
        // with the page.
        QPointer<BillingModel> watched = model();
        // The shell replaces the page as it does on "返回工作台" or sign-out.
        view.release()->deleteLater();
        QTRY_VERIFY(!watched);
        // A poll already under way still comes back; none is made after,
        // however long the client's clock runs.
        const int polls = traffic.made("/mavelo-api/orders/L1/status");
        QVERIFY(traffic.waitQuiet());
        // Twenty intervals on the client's clock, room for about twenty more polls if polling
        // still ran.
        TestSupport::runClock(20 * BillingModel::pollInterval);
        QCOMPARE(traffic.made("/mavelo-api/orders/L1/status"), polls);
    }

    // A long message wraps inside the toast at any page width, the label's
    // width never feeding back into itself (a binding loop is a QML warning,
    // which fails the test).
    void longToastWrapsWhenThePageNarrows()
    {
        const QString message =
            QStringLiteral("已停止（未完成任务可能仍在云端生成，可稍后重试）：网络请求失败：Connection "
                           "refused (127.0.0.1:8080)，已停止（未完成任务可能仍在云端生成，可稍后重"
                           "试）：网络请求失败：Host 127.0.0.1 not found");
        // The error text of a refused order goes into the toast as it is, which lets the test
        // choose the length of the message.
        service.scriptOnce(QStringLiteral("/mavelo-api/orders"), Reply::json(400, {{"error", message}}));
        show();
        click(item(QStringLiteral("buyButton"), item(QStringLiteral("packCard_pkg-100"))));
        QTRY_COMPARE(text(QStringLiteral("toastText")), message);
        settle();
        // The height at the default page width of 1360, the measure for the narrower page below.
        const qreal oneLine = item(QStringLiteral("toast"))->height();
        view->resize(1051, 860);
        settle();
        // The limit works out at 1003 for this page width.
        QVERIFY(item(QStringLiteral("toast"))->width() <= 1051 - 80 + 32);
        QVERIFY(item(QStringLiteral("toast"))->height() > oneLine);
        grab(QStringLiteral("toast-wrapped"));

        // A message of tens of thousands of characters: three lines at most,
        // cut at the end of the last.
        service.scriptOnce(QStringLiteral("/mavelo-api/orders"), Reply::json(400, {{"error", message.repeated(400)}}));
        // Works only if the refused order has cleared the busy flag, as the button would otherwise
        // be disabled.
        click(item(QStringLiteral("buyButton"), item(QStringLiteral("packCard_pkg-100"))));
        // The first toast may still be showing, so the wait is for the new length, 400 times the
        // old one.
        QTRY_COMPARE(text(QStringLiteral("toastText")).size(), message.size() * 400);
        settle();
        QVERIFY(item(QStringLiteral("toastText"))->property("truncated").toBool());
        QVERIFY(item(QStringLiteral("toast"))->height() < 100);
        grab(QStringLiteral("toast-long"));
    }

    // The column stops growing at 864 in the wide window; in the narrow one it takes the window's
    // width less 56, so 820 gives 764.
    void columnWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<qreal>("column");
        QTest::newRow("wide window") << 1600 << 864.0;
        QTest::newRow("narrow window") << 820 << 764.0;
    }
    void columnWidth()
    {
        QFETCH(int, width);
        QFETCH(qreal, column);
        session.signOut();
        show(QSize(width, 700));
        settle();
        QQuickItem *band = item(QStringLiteral("statusBand"));
        QCOMPARE(band->width(), column);
        // Centred in both cases: at 800 in the wide window and at 410 in the narrow one.
        QCOMPARE(sceneRect(band).center().x(), width / 2.0);
        grab(QStringLiteral("width-%1").arg(width));
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so its moc output is included at the end, where
// the class is complete.
MAVELO_TEST_MAIN(TestBillingView)
#include "tst_billingview.moc"
