/*
 * Checks what the billing model shows, asks for and writes to disk, by scripting the service's
 * replies and reading back the model's state together with the requests made. Table-driven
 * functions cover the pure conversions (times, countdown, order and ledger rows), and the others
 * drive whole actions: loading, buying, polling, cancelling, reopening and exporting. An action
 * usually goes from a scripted reply through a call on the model to a wait for the state it should
 * reach. Checks that nothing happens cannot wait for a change, so they call settle() first and
 * then compare counts. Each test function gets a fresh model on the shared session, and that model
 * must be gone and its traffic quiet before the next function starts.
 */
#include "TestSupport.h"

#include "BillingFixture.h"
#include "ClientTraffic.h"
#include "StandInService.h"
#include "core/Clock.h"
#include "billing/BillingModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>

#include <memory>

// Lets a Reply be a column of a test's data table, as QTest::addColumn and QFETCH need a type
// known to the meta-type system. It has to stand outside any namespace and ahead of the first use.
Q_DECLARE_METATYPE(StandInService::Reply)

using Reply = StandInService::Reply;

namespace {

// The full path, as requests are recorded and as scriptOnce takes it. The scriptApi calls below
// leave out the "/mavelo-api" part.
const QByteArray ordersPath = "/mavelo-api/orders";

// The path one order is polled at: "A1" gives "/mavelo-api/orders/A1/status". The id goes in as it
// stands, so it must need no escaping in a URL.
QByteArray statusPath(const QString &id)
{
    return ordersPath + "/" + id.toUtf8() + "/status";
}

// The reply to creating or reopening an order. The id is a JSON value rather than text so that
// tests can send a number, a null or an empty text; the payment part carries the link to be shown
// as a code.
QJsonObject orderReply(const QJsonValue &id, const QJsonObject &payment)
{
    return {{"order", QJsonObject{{"id", id}, {"status", "pending"}}}, {"payment", payment}};
}

// A status reply that names no order. The model takes such a reply as being about the order it
// asked for, whereas an id that is there and differs makes it refuse the reply (see
// replyAboutAnotherOrderIsNoStatus).
QJsonObject statusReply(const QString &status, const QString &tradeState)
{
    return {{"order", QJsonObject{{"status", status}}}, {"payment", QJsonObject{{"tradeState", tradeState}}}};
}

}

// The billing model against the stand-in service, with the clock sped up a
// thousandfold: a 3 s poll interval takes 3 ms, the 300 s countdown 0.3 s.
// What the model asks for is counted as it asks (ClientTraffic); a check that
// it asks for nothing more first lets it finish and run its clock.
class TestBillingModel : public BillingTest
{
    Q_OBJECT

private:
    // The model, handed the seller's session.
    std::unique_ptr<BillingModel> model = std::make_unique<BillingModel>(&session);

    // Finds a plan by key in the model's own table, so a test buys what the page would offer. A
    // key that is not in the table gives a default-made plan.
    static BillingTier tier(const BillingModel &m, const QString &key)
    {
        for (const BillingTier &t : m.tiers()) {
            if (t.key == key)
                return t;
        }
        return {};
    }
    // Opens the sheet for a pack with the order id and payment the create reply gives.
    void openSheet(const QJsonValue &id, const QJsonObject &payment = {{"qrText", "weixin://wxpay/x"}})
    {
        // Scripted for one request only: a second order in the same test needs a script of its
        // own, which a second call of openSheet() brings.
        service.scriptOnce(QString::fromUtf8(ordersPath), Reply::json(200, orderReply(id, payment)));
        // The spy has to be listening before the purchase starts. It records that the sheet opened
        // at some time, which the present value of payOpen() could no longer tell.
        QSignalSpy opened(model.get(), &BillingModel::payOpenChanged);
        // The first pack gives 100 points, which is where the "+100" in the toasts of the tests
        // using this helper comes from.
        model->buyPackage(model->packages().first());
        QTRY_VERIFY(!opened.isEmpty()); // it may be paid and closed again by now
    }
    // Counts what has arrived at the service. ClientTraffic's made() counts on the client's side
    // as requests are asked for, so it is the one to use for "nothing more was sent", where a
    // request may still be on its way.
    qsizetype requestCount(const QByteArray &path) const { return service.requestsTo(path).size(); }
    // Lets the model finish what it is doing: every request made has come
    // back and `intervals` poll intervals of its clock have passed, so a poll
    // or reload still to come has been asked for.
    bool settle(int intervals = 1)
    {
        // Replies still under way can start a new poll or reload, so they are waited for before
        // the clock runs. False means the traffic did not fall quiet, and callers verify the
        // result.
        if (!traffic.waitQuiet())
            return false;
        // With a 3 s interval, settle(10) lets 30 s of the model's time go by, some 30 ms of real
        // time.
        TestSupport::runClock(intervals * BillingModel::pollInterval);
        // Waits again, for whatever the model asked for while the clock ran.
        return traffic.waitQuiet();
    }

private slots:
    // Takes the place of the base class's init(), so it has to call reset() itself.
    void init()
    {
        // The session is signed in again before the model is made: an earlier test may have signed
        // it out, and scripts left over from that test would answer this one's requests.
        reset();
        model = std::make_unique<BillingModel>(&session);
    }
    // Runs after each test function, also after a failed one, so a sheet left open by a failure
    // does not go on polling into the next function.
    void cleanup()
    {
        // Destroyed before the wait, because a living model with an open sheet would keep polling
        // and the traffic might not fall quiet. A test that has already dropped its model is no
        // problem, as resetting an empty pointer does nothing.
        model.reset();
        // Requests the test's model sent last (a reload after payment) may
        // still be on their way: they land in this test's record, not the next.
        QVERIFY(traffic.waitQuiet());
    }

    // Pins what the page shows before any reply has come, and the built-in tables. Other tests
    // rely on these rows, by position as well as by key.
    void newModelAndTables()
    {
        const BillingModel &m = *model;
        QCOMPARE(m.tierName(), QStringLiteral("入门版"));
        QCOMPARE(m.tierKey(), QStringLiteral("starter"));
        QCOMPARE(m.userPoints(), qint64(0));
        QCOMPARE(m.usedThisMonth(), qint64(0));
        QCOMPARE(m.quota(), qint64(0));
        QVERIFY(m.orders().isEmpty() && m.ledger().isEmpty() && !m.payOpen() && !m.busy());
        QCOMPARE(m.payStatus(), QStringLiteral("等待微信扫码支付"));
        // The countdown stands at its full 300 s although no sheet is open.
        QCOMPARE(m.countdown(), 300);

        // Each plan is flattened into one line of text, so a single comparison covers every field
        // and a failure shows the row that differs. Points are ten times the price (59 gives 590),
        // and the images promised follow from 10 points an image (590 gives 59).
        QStringList tiers;
        for (const BillingTier &t : m.tiers())
            tiers << QStringLiteral("%1 %2 ¥%3 %4 %5 %6")
                         .arg(t.id(), t.name)
                         .arg(t.price)
                         .arg(t.monthlyPoints)
                         .arg(t.featured ? "featured" : "-")
                         .arg(t.features.join(u'|'));
        QCOMPARE(
            tiers,
            QStringList({
                QStringLiteral("starter 入门版 ¥19 190 - 每月 190 积分 ≈ 19 张主图|标准队列"),
                QStringLiteral(
                    "pro 专业版 ¥59 590 featured 每月 590 积分 ≈ 59 张主图|2 并发 · 优先队列|批量导入选品表"),
                QStringLiteral("business 企业版 ¥99 990 - 每月 990 积分 ≈ 99 张主图|3 并发 · 团队铺货|专属客服与配置"),
            }));
        // A pack's key does not state its points: "pkg-600" gives 300 and "pkg-2000" gives 990.
        // Code that needs the points must read them from the row.
        QStringList packs;
        for (const BillingPackage &p : m.packages())
            packs << QStringLiteral("%1 %2 %3 ¥%4").arg(p.id, p.name).arg(p.points).arg(p.price);
        QCOMPARE(packs,
                 QStringList({QStringLiteral("pkg-100 100 积分 · 约 10 张主图 100 ¥12"),
                              QStringLiteral("pkg-600 300 积分 · 约 30 张主图 300 ¥35"),
                              QStringLiteral("pkg-2000 990 积分 · 约 99 张主图 990 ¥110")}));
        QStringList costs;
        for (const BillingCost &c : m.costs())
            costs << QStringLiteral("%1=%2").arg(c.feature).arg(c.points);
        QCOMPARE(costs,
                 QStringList({"平台主图 / 张=10", "SKU 白底 / 张=10", "活动海报=15", "详情页 / 段=15", "带货视频脚本=5",
                              "标题卖点=2", "详情 AI 规划=3", "导出交付包=0"}));
        // Ledger rows made alike differ only in their identity.
        const LedgerEntry a = BillingModel::ledgerEntryFromJson({{"type", "x"}});
        // Made from the same JSON as the row before it, so an identity derived from the content
        // would come out equal.
        const LedgerEntry b = BillingModel::ledgerEntryFromJson({{"type", "x"}});
        QVERIFY(a.id != b.id && !a.id.isNull());
    }

    // Whatever the stand-in service charges for is a row of the cost table
    // the page shows: the ledger names the charge as the row does and takes
    // the row's points, so the demo agrees with the page.
    void standInChargesAsTheCostTableSays_data()
    {
        // The request column picks the client call, the body is what is sent, and the row is the
        // exact name expected both in the cost table and in the ledger.
        QTest::addColumn<QString>("request"); // "image", "text" or "video"
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("row");
        // The prompt and product stay the same for the four image rows, so only outputType can
        // account for the different charges.
        const auto image = [](const char *outputType) {
            return QJsonObject{{"prompt", "白底草帽"}, {"outputType", outputType}, {"productName", "草帽"}};
        };
        QTest::newRow("main image") << "image" << image("main") << "平台主图 / 张";
        QTest::newRow("SKU image") << "image" << image("sku") << "SKU 白底 / 张";
        QTest::newRow("poster") << "image" << image("poster") << "活动海报";
        QTest::newRow("detail module") << "image" << image("detail") << "详情页 / 段";
        // Texts, asked for with the reply templates the client's prompts hold.
        QTest::newRow("detail plan")
            << "text"
            << QJsonObject{{"prompt",
                            "根据商品信息完成规划，只返回 JSON：\n"
                            R"({"subject":"一句话","style":"一句话","modules":{"detailHero":"要点"}})"
                            "\n商品：草帽"}}
            << "详情 AI 规划";
        // Chinese and English copy ask for differently named fields, yet both are charged as the
        // same row.
        QTest::newRow("listing copy")
            << "text"
            << QJsonObject{{"prompt",
                            "根据商品生成文案，只返回 JSON：\n"
                            R"({"searchTitle":"标题","mainTitle":"短标题","subtitle":"副标题","points":["卖点1"]})"
                            "\n商品：草帽"}}
            << "标题卖点";
        QTest::newRow("English copy")
            << "text"
            << QJsonObject{{"prompt",
                            "Return JSON only:\n"
                            R"({"title":"main title","subtitle":"one line","bullets":["benefit 1"]})"
                            "\nProduct: 草帽"}}
            << "标题卖点";
        // A prompt that holds no reply template still has to be charged, and falls to the row for
        // titles and selling points.
        QTest::newRow("text without a template") << "text" << QJsonObject{{"prompt", "写一句草帽的卖点"}} << "标题卖点";
        QTest::newRow("video") << "video"
                               << QJsonObject{{"image", "data:image/png;base64,iVBORw0KGgo="},
                                              {"prompt", "草帽"},
                                              {"aspect", "9:16"}}
                               << "带货视频脚本";
    }
    // Makes one chargeable request and then compares the top ledger row with the row of the
    // model's cost table. The shared service plays no part, so balances other tests see are left
    // alone.
    void standInChargesAsTheCostTableSays()
    {
        QFETCH(QString, request);
        QFETCH(QJsonObject, body);
        QFETCH(QString, row);
        // A stand-in of its own, whose demo account no other test spends.
        StandInService own;
        QVERIFY(own.start());
        // The client is given this service's root explicitly; the one made without a transport, as
        // in BillingFixture::signIn, talks to the shared service.
        const BackendClient guest{ServiceTransport(own.root())};
        const QString ownToken = QCoro::waitFor(guest.loginPassword(QString::fromLatin1(FakeService::demoPhone),
                                                                    QString::fromLatin1(FakeService::demoPassword)))
                                     .value(QLatin1String("token"))
                                     .toString();
        // The token has to come from the same service as the root, since the shared session's
        // token belongs to another one.
        const BackendClient client = guest.withToken(ownToken);
        // Each call is waited for and must give a usable result, so the charge has been booked by
        // the time the ledger is read.
        if (request == u"image")
            QVERIFY(!QCoro::waitFor(client.generateImage(body)).value(QLatin1String("dataUrl")).toString().isEmpty());
        else if (request == u"text")
            QVERIFY(!QCoro::waitFor(client.aiText(body.value(QLatin1String("prompt")).toString())).isEmpty());
        else
            QVERIFY(!QCoro::waitFor(client.submitVideo(body)).taskId.isEmpty());

        // The newest row comes first: the charge is at the front, with the row for the opened plan
        // behind it.
        const QJsonArray ledger = QCoro::waitFor(client.billingSummary()).value(QLatin1String("ledger")).toArray();
        const auto shown = std::find_if(model->costs().cbegin(), model->costs().cend(),
                                        [&](const BillingCost &cost) { return cost.feature == row; });
        QVERIFY2(shown != model->costs().cend(), qPrintable(row + QStringLiteral(" is no row of the page's table")));
        // A row that costs nothing, as the export row does, would let a missing charge pass as a
        // change of 0.
        QVERIFY(shown->points > 0);
        const QJsonObject charge = ledger.first().toObject();
        QCOMPARE(charge.value(QLatin1String("type")).toString(), row);
        // A charge is a negative change: a row of 10 points must show as -10.
        QCOMPARE(charge.value(QLatin1String("change")).toInteger(), -shown->points);
        // Two rows exactly also shows that one request is charged once.
        QCOMPARE(ledger.size(), 2); // the charge over the plan the demo account opened with
    }

    // A text in the full form, date, "T", time with seconds and then "Z" or an offset with a
    // colon, is shown as month, day, hour and minute in local time. Whatever misses that form in
    // any way is not guessed at: its first 16 characters are shown.
    void fmtTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Run under TZ=Asia/Shanghai (UTC+8, no summer time).
        QTest::newRow("Z") << "2026-03-05T08:09:00Z"
                           << "03-05 16:09";
        // 20:30 UTC plus 8 hours is 04:30 on the next day, so month and day have to be taken after
        // the conversion. The year changes too but is not shown.
        QTest::newRow("Z across midnight") << "2026-12-31T20:30:59Z"
                                           << "01-01 04:30";
        QTest::newRow("+08:00") << "2026-03-05T16:09:00+08:00"
                                << "03-05 16:09";
        // The offset is subtracted: 02:39 at -05:30 is 08:09 UTC, which is 16:09 at UTC+8. A
        // half-hour offset catches code that reads the hours alone.
        QTest::newRow("-05:30") << "2026-03-05T02:39:00-05:30"
                                << "03-05 16:09";
        QTest::newRow("+00:00") << "2026-03-05T08:09:00+00:00"
                                << "03-05 16:09";
        // A real 29 February must pass the date check that refuses the 30th further down.
        QTest::newRow("leap day") << "2028-02-29T00:00:00Z"
                                  << "02-29 08:00";
        QTest::newRow("empty") << ""
                               << "";
        // Near misses are cut to 16 characters.
        QTest::newRow("space for T") << "2026-03-05 08:09:00"
                                     << "2026-03-05 08:09";
        // Fractions of a second are valid in ISO 8601 but not in the form accepted here.
        QTest::newRow("fraction") << "2026-03-05T08:09:00.123Z"
                                  << "2026-03-05T08:09";
        QTest::newRow("no zone") << "2026-03-05T08:09:00"
                                 << "2026-03-05T08:09";
        QTest::newRow("lower-case z") << "2026-03-05T08:09:00z"
                                      << "2026-03-05T08:09";
        QTest::newRow("lower-case t") << "2026-03-05t08:09:00Z"
                                      << "2026-03-05t08:09";
        QTest::newRow("offset without colon") << "2026-03-05T08:09:00+0800"
                                              << "2026-03-05T08:09";
        QTest::newRow("offset hours only") << "2026-03-05T08:09:00+08"
                                           << "2026-03-05T08:09";
        QTest::newRow("no seconds") << "2026-03-05T08:09Z"
                                    << "2026-03-05T08:09";
        QTest::newRow("date only") << "2026-03-05"
                                   << "2026-03-05";
        // From here on some rows have the right shape but no possible value, so matching digits is
        // not enough: month, day, hour, second and offset are checked as well.
        QTest::newRow("month 13") << "2026-13-05T08:09:00Z"
                                  << "2026-13-05T08:09";
        QTest::newRow("February 30") << "2026-02-30T08:09:00Z"
                                     << "2026-02-30T08:09";
        QTest::newRow("hour 24") << "2026-03-05T24:00:00Z"
                                 << "2026-03-05T24:00";
        // A leap second is refused like any other value above 59.
        QTest::newRow("second 60") << "2026-03-05T08:09:60Z"
                                   << "2026-03-05T08:09";
        QTest::newRow("offset minutes 60") << "2026-03-05T08:09:00+08:60"
                                           << "2026-03-05T08:09";
        // The first digit is a digit to Unicode but not to ASCII; a digit test that takes any
        // Unicode digit would let it through.
        QTest::newRow("full-width digit") << "２026-03-05T08:09:00Z"
                                          << "２026-03-05T08:09";
        // The space counts towards the 16 characters, so the cut falls one place earlier and loses
        // the last digit of the minutes.
        QTest::newRow("leading space") << " 2026-03-05T08:09:00Z"
                                       << " 2026-03-05T08:0";
        // Guards the end of the match: a regular expression closed with "$" would accept a line
        // feed after the "Z".
        QTest::newRow("trailing line feed") << "2026-03-05T08:09:00Z\n"
                                            << "2026-03-05T08:09";
        // Text shorter than the cut comes back whole, without padding.
        QTest::newRow("short text") << "昨天"
                                    << "昨天";
        // Cut by what the user sees: an emoji of two UTF-16 units is one character.
        QTest::newRow("emoji") << "😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀"
                               << "😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀";
    }
    void fmtTime()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(BillingModel::fmtTime(text), shown);
    }

    // Minutes are not padded and seconds are padded to two digits, so 65 gives 1:05. The rows at
    // 60 and 1 are the edges, and 0 changes the sentence instead of showing 0:00.
    void countdownText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("shown");
        QTest::newRow("300") << 300 << "二维码 5:00 后过期";
        QTest::newRow("65") << 65 << "二维码 1:05 后过期";
        QTest::newRow("60") << 60 << "二维码 1:00 后过期";
        QTest::newRow("9") << 9 << "二维码 0:09 后过期";
        QTest::newRow("1") << 1 << "二维码 0:01 后过期";
        QTest::newRow("0") << 0 << "二维码可能已过期";
    }
    void countdownText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, shown);
        QCOMPARE(BillingModel::countdownTextFor(seconds), shown);
    }

    // The order of the expected fields is that of the join in orderRecords(), with payable as 1 or
    // 0. A missing title becomes a default word, and a status without a label of its own is shown
    // as the service sent it.
    void orderRecords_data()
    {
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<QString>("expected"); // id|title|status|label|time|amount|payable
        QTest::newRow("full") << QJsonObject{{"id", "SO1"},
                                             {"title", "专业版 套餐"},
                                             {"status", "pending"},
                                             {"amount", 59},
                                             {"created_at", "2026-03-05T08:09:00Z"}}
                              << "SO1|专业版 套餐|pending|待支付|03-05 16:09|59|1";
        // A number is a valid id and is turned into text. "unpaid" can be paid just as "pending"
        // can.
        QTest::newRow("number id, unpaid")
            << QJsonObject{{"id", 77}, {"status", "unpaid"}, {"amount", 59}} << "77|订单|unpaid|unpaid||59|1";
        QTest::newRow("only paid") << QJsonObject{{"status", "paid"}} << "|订单|paid|已支付||0|0";
        QTest::newRow("created is payable") << QJsonObject{{"status", "created"}} << "|订单|created|created||0|1";
        // Both spellings get the same label, while the status itself stays as it was sent.
        QTest::newRow("cancelled") << QJsonObject{{"status", "cancelled"}} << "|订单|cancelled|已取消||0|0";
        QTest::newRow("canceled") << QJsonObject{{"status", "canceled"}} << "|订单|canceled|已取消||0|0";
        QTest::newRow("expired") << QJsonObject{{"status", "expired"}} << "|订单|expired|已过期||0|0";
        QTest::newRow("no status") << QJsonObject{} << "|订单||||0|0";
        // Amounts are cut towards zero: 19.9 gives 19, and the next row's -19.9 gives -19, where
        // rounding down would give -20.
        QTest::newRow("fraction truncated") << QJsonObject{{"amount", 19.9}} << "|订单||||19|0";
        QTest::newRow("negative fraction") << QJsonObject{{"amount", -19.9}} << "|订单||||-19|0";
        QTest::newRow("amount as text") << QJsonObject{{"amount", "59"}} << "|订单||||0|0";
        // 1e19 is above the largest signed 64-bit number, about 9.22e18. Converting it anyway
        // would be undefined, so it counts as no amount.
        QTest::newRow("amount out of range") << QJsonObject{{"amount", 1e19}} << "|订单||||0|0";
        // This is 2^53 + 1, the first whole number a double cannot hold. Reading the amount by way
        // of a double would give a last digit of 2.
        QTest::newRow("large whole amount")
            << QJsonObject{{"amount", qint64(9007199254740993)}} << "|订单||||9007199254740993|0";
        QTest::newRow("title not text") << QJsonObject{{"title", 5}} << "|订单||||0|0";
        QTest::newRow("id as fraction") << QJsonObject{{"id", 10.5}} << "10.5|订单||||0|0";
        // The id does not fit an integer type but still has to come out as plain digits, because
        // an exponent form would name another path when the order is asked about.
        QTest::newRow("id beyond 64 bits") << QJsonObject{{"id", 1e20}} << "100000000000000000000|订单||||0|0";
        QTest::newRow("id as object") << QJsonObject{{"id", QJsonObject{}}} << "|订单||||0|0";
        QTest::newRow("createdAt") << QJsonObject{{"createdAt", "2026-03-05T08:09:00Z"}} << "|订单|||03-05 16:09|0|0";
        // A text under created_at is taken even when it is no date; createdAt is looked at only
        // when created_at is missing or, as in the next row, not text.
        QTest::newRow("created_at first")
            << QJsonObject{{"created_at", "x"}, {"createdAt", "2026-03-05T08:09:00Z"}} << "|订单|||x|0|0";
        QTest::newRow("created_at not text")
            << QJsonObject{{"created_at", 1}, {"createdAt", "2026-03-05T08:09:00Z"}} << "|订单|||03-05 16:09|0|0";
    }
    void orderRecords()
    {
        QFETCH(QJsonObject, object);
        QFETCH(QString, expected);
        const BillingOrder o = BillingModel::orderFromJson(object);
        QCOMPARE(QStringList({o.id, o.title, o.status, o.statusText, o.time, QString::number(o.amount),
                              QString::number(o.payable)})
                     .join(u'|'),
                 expected);
    }

    // Each field can come under several keys, and the first key holding a value of the right kind
    // wins. The rows go through the alternatives in turn, then the cases where an earlier key has
    // to be passed over.
    void ledgerRecords_data()
    {
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<QString>("expected"); // time|type|note|change|balance
        QTest::newRow("first keys") << QJsonObject{{"created_at", "2026-03-05T08:09:00Z"},
                                                   {"type", "开通套餐"},
                                                   {"note", "专业版"},
                                                   {"change", 590},
                                                   {"balance", 1280}}
                                    << "03-05 16:09|开通套餐|专业版|590|1280";
        QTest::newRow("second keys") << QJsonObject{{"createdAt", "2026-03-05T08:09:00Z"},
                                                    {"reason", "退款"},
                                                    {"desc", "说明"},
                                                    {"delta", 300},
                                                    {"balanceAfter", 1500}}
                                     << "03-05 16:09|退款|说明|300|1500";
        QTest::newRow("reason, delta, balance_after")
            << QJsonObject{{"reason", "充值"}, {"delta", 300}, {"balance_after", 1500}} << "|充值||300|1500";
        QTest::newRow("third keys") << QJsonObject{{"time", "昨天"},
                                                   {"reason", "r"},
                                                   {"points", -10},
                                                   {"balance_after", 1500}}
                                    << "昨天|r||-10|1500";
        // A row without any known key is still shown, under a default type and with zeros.
        QTest::newRow("none") << QJsonObject{} << "|变动||0|0";
        // Number under created_at: no time. Number under type: reason gives "r". Null under note:
        // desc gives "d". Text under change: delta gives -5. Text under balance: balanceAfter
        // gives 7.9, cut to 7.
        QTest::newRow("wrong kinds skipped")
            << QJsonObject{{"created_at", 5},    {"type", 1},      {"reason", "r"}, {"note", QJsonValue::Null},
                           {"desc", "d"},        {"change", "12"}, {"delta", -5},   {"balance", "x"},
                           {"balanceAfter", 7.9}}
            << "|r|d|-5|7";
        // A number that does not fit counts as a wrong kind, so the next key is tried rather than
        // 0 being taken.
        QTest::newRow("out of range skipped") << QJsonObject{{"change", -1e300}, {"delta", 3}} << "|变动||3|0";
        // Zero is a value, not a gap: delta must not be looked at, or a change of 0 would show as
        // 9.
        QTest::newRow("zero change") << QJsonObject{{"change", 0}, {"delta", 9}} << "|变动||0|0";
    }
    void ledgerRecords()
    {
        QFETCH(QJsonObject, object);
        QFETCH(QString, expected);
        const LedgerEntry e = BillingModel::ledgerEntryFromJson(object);
        QCOMPARE(
            QStringList({e.time, e.type, e.note, QString::number(e.change), QString::number(e.balance)}).join(u'|'),
            expected);
    }

    // The rows start from 7 points, 3 used, a quota of 4 and the starter plan. A user object sets
    // used and quota each time, to 0 where they are missing, but leaves points and plan alone
    // unless it brings usable ones.
    void loadAccount_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("expected"); // points|used|quota|tierKey|tierName
        QTest::newRow("pro") << QJsonObject{{"user", QJsonObject{{"points", 1200.0}, {"tier", "pro"}}}}
                             << "1200|0|0|pro|专业版";
        QTest::newRow("all fields")
            << QJsonObject{{"user", QJsonObject{{"points", 90}, {"used", 20.7}, {"quota", 200}, {"tier", "business"}}}}
            << "90|20|200|business|企业版";
        // A plan the client does not know keeps its key and gets a general name, so the page does
        // not show an empty one.
        QTest::newRow("unknown plan, no points")
            << QJsonObject{{"user", QJsonObject{{"tier", "enterprise"}, {"used", 5}}}} << "7|5|0|enterprise|会员";
        // Points sent as text and a plan sent as a number are unusable and so change nothing,
        // while used and quota still fall to 0.
        QTest::newRow("no tier keeps the plan")
            << QJsonObject{{"user", QJsonObject{{"points", "9"}, {"tier", 3}}}} << "7|0|0|starter|入门版";
        QTest::newRow("points out of range")
            << QJsonObject{{"user", QJsonObject{{"points", 1e30}}}} << "7|0|0|starter|入门版";
        // Without a user object the whole reply is dropped, and used and quota keep their 3 and 4
        // as well.
        QTest::newRow("user not an object") << QJsonObject{{"user", "x"}} << "7|3|4|starter|入门版";
        QTest::newRow("no user") << QJsonObject{} << "7|3|4|starter|入门版";
    }
    void loadAccount()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, expected);
        // Start from 7 points, 3 used of 4.
        service.scriptOnce(QStringLiteral("/mavelo-api/me"),
                           Reply::json(200, {{"user", QJsonObject{{"points", 7}, {"used", 3}, {"quota", 4}}}}));
        model->loadAccount();
        // The first reply has to be taken in before the second request goes out; otherwise the
        // starting values could arrive last and overwrite the ones under test.
        QTRY_COMPARE(model->userPoints(), qint64(7));
        service.scriptOnce(QStringLiteral("/mavelo-api/me"), Reply::json(200, reply));
        model->loadAccount();
        // Several rows expect the old values, so there is no change to wait for; the reply must
        // have come and been handled before the comparison.
        QVERIFY(settle());
        QCOMPARE(QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(model->userPoints())
                     .arg(model->usedThisMonth())
                     .arg(model->quota())
                     .arg(model->tierKey(), model->tierName()),
                 expected);
        QCOMPARE(requestCount("/mavelo-api/me"), 2);
        QCOMPARE(service.requests().last().header("authorization"), "Bearer " + token.toUtf8());
    }

    void loadAccountFailureOrNoToken()
    {
        // A reply set with scriptApi answers request after request until it is replaced, whereas
        // scriptOnce answers a single one.
        service.scriptApi(QStringLiteral("/me"), Reply::json(500, {{"error", "坏了"}}));
        model->loadAccount();
        QVERIFY(settle());
        // Proves that the failed reply did come back, so the unchanged plan and the empty toast
        // are the model's answer to it: a failed load is not reported to the seller.
        QCOMPARE(traffic.finished("/mavelo-api/me"), 1);
        QCOMPARE(model->tierName(), QStringLiteral("入门版"));
        QVERIFY(model->toast().isEmpty());

        // Signed out, neither load may send anything: the total stays at the one request made
        // before.
        session.signOut();
        model->loadAccount();
        model->loadOrders();
        QVERIFY(settle());
        QCOMPARE(traffic.made(), 1);
    }

    // The lists are cut from the end: of 25 orders the first 20 stay (O0 to O19), of 40 ledger
    // rows the first 30 (L0 to L29). This keeps the latest only as long as the service sends the
    // newest first.
    void loadOrdersKeepsTheLatest()
    {
        QJsonArray orders, ledger;
        for (int i = 0; i < 25; ++i)
            orders.append(QJsonObject{{"id", QStringLiteral("O%1").arg(i)}, {"status", "paid"}});
        for (int i = 0; i < 40; ++i)
            ledger.append(QJsonObject{{"type", QStringLiteral("L%1").arg(i)}});
        service.scriptOnce(QStringLiteral("/mavelo-api/billing/summary"),
                           Reply::json(200, {{"orders", orders}, {"ledger", ledger}}));
        model->loadOrders();
        QTRY_COMPARE(model->orders().size(), 20);
        QCOMPARE(model->ledger().size(), 30);
        QCOMPARE(model->orders().first().id, QStringLiteral("O0"));
        QCOMPARE(model->orders().last().id, QStringLiteral("O19"));
        QCOMPARE(model->ledger().last().type, QStringLiteral("L29"));
    }

    // The numbers are the sizes expected after the second reply, starting from two rows in each
    // list. Unusable orders void the whole reply, even when its ledger is good; an unusable ledger
    // keeps the old ledger and lets the new orders in.
    void unusableHistoryRepliesKeepTheLists_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("orders");
        QTest::addColumn<int>("ledger");
        const QJsonArray one{QJsonObject{{"status", "paid"}}};
        QTest::newRow("no orders") << QJsonObject{{"ledger", one}} << 2 << 2;
        QTest::newRow("orders not an array") << QJsonObject{{"orders", QJsonObject{}}, {"ledger", one}} << 2 << 2;
        // One bad element spoils the array; the good one beside it is not taken on its own.
        QTest::newRow("an order not an object")
            << QJsonObject{{"orders", QJsonArray{QJsonObject{}, 3}}, {"ledger", one}} << 2 << 2;
        QTest::newRow("ledger unusable") << QJsonObject{{"orders", one}, {"ledger", QJsonArray{"x"}}} << 1 << 2;
        // Empty arrays are a valid answer and clear the lists, unlike missing ones.
        QTest::newRow("empty lists") << QJsonObject{{"orders", QJsonArray{}}, {"ledger", QJsonArray{}}} << 0 << 0;
    }
    void unusableHistoryRepliesKeepTheLists()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(int, orders);
        QFETCH(int, ledger);
        const QJsonArray two{QJsonObject{{"status", "paid"}}, QJsonObject{{"status", "pending"}}};
        service.scriptOnce(QStringLiteral("/mavelo-api/billing/summary"),
                           Reply::json(200, {{"orders", two}, {"ledger", two}}));
        model->loadOrders();
        QTRY_COMPARE(model->orders().size(), 2);
        service.scriptOnce(QStringLiteral("/mavelo-api/billing/summary"), Reply::json(200, reply));
        model->loadOrders();
        QVERIFY(settle());
        // Both replies have come back, so lists that stayed the same were kept by choice and not
        // for want of an answer.
        QCOMPARE(traffic.finished("/mavelo-api/billing/summary"), 2);
        QCOMPARE(model->orders().size(), orders);
        QCOMPARE(model->ledger().size(), ledger);
    }

    // The whole purchase against the stand-in's own order flow: NOTPAY,
    // USERPAYING, then paid.
    void paidPurchaseOfAPlan()
    {
        // The connections end with the test, whatever way it ends.
        QObject scope;
        // Collects each status text in order. With the clock this fast a text may be gone before a
        // waiting loop looks, so the signals are recorded instead.
        QStringList statuses;
        qint64 openedAt = 0;
        qint64 firstPollAt = 0;
        qint64 paidAt = 0;
        bool opened = false;
        bool codeShown = false;
        QString orderId;
        QString link;
        connect(model.get(), &BillingModel::payStatusChanged, &scope, [&] { statuses << model->payStatus(); });
        // Everything the sheet shows is read inside the signal, since it is cleared when the sheet
        // closes. This also requires the model to have the code, id and link in place before it
        // announces the sheet.
        connect(model.get(), &BillingModel::payOpenChanged, &scope, [&] {
            if (model->payOpen()) {
                opened = true;
                openedAt = Clock::monotonicMs();
                // The first text is added by hand: the model already holds it when the sheet
                // opens, so no change of status is signalled for it.
                statuses << model->payStatus();
                codeShown = !model->qrImage().isNull();
                orderId = model->pendingOrderId();
                link = model->pendingCodeUrl();
            }
        });
        bool openWhenPaid = false;
        // Notes whether the sheet is still open at the moment of payment, as it closes by itself a
        // little later.
        connect(model.get(), &BillingModel::paidChanged, &scope, [&] {
            paidAt = Clock::monotonicMs();
            openWhenPaid = model->payOpen();
        });
        // Takes the time of the first status request only; zero means none has come yet.
        connect(&service, &StandInService::requestReceived, &scope, [&](const StandInService::Request &request) {
            if (request.path.endsWith("/status") && !firstPollAt)
                firstPollAt = Clock::monotonicMs();
        });

        model->buyTier(tier(*model, QStringLiteral("pro")));
        // Busy and the progress toast must be set by the time buyTier() returns, before any reply,
        // because they are what turns away a second order.
        QVERIFY(model->busy());
        QCOMPARE(model->toast(), QStringLiteral("正在生成订单…"));
        QTRY_VERIFY(opened);
        QVERIFY(!model->busy());
        QCOMPARE(model->payTitle(), QStringLiteral("专业版 套餐"));
        QCOMPARE(model->payAmount(), qint64(59));
        QCOMPARE(model->payGive(), qint64(590));
        QVERIFY(codeShown);
        const QJsonObject created = service.requestsTo(ordersPath).first().json();
        // Compared as a whole object, so an extra field fails too. The client sends the plan's key
        // but no price or points.
        QCOMPARE(created, QJsonObject({{"type", "tier"}, {"itemKey", "pro"}, {"paymentProvider", "wechat"}}));
        QVERIFY(!orderId.isEmpty() && link.contains(orderId));

        QTRY_VERIFY_WITH_TIMEOUT(model->paid(), 5000);
        QCOMPARE(model->toast(), QStringLiteral("支付成功，+590 积分已到账"));
        // Three polls but three texts in all: the first poll answers NOTPAY and leaves the opening
        // text as it is, the second and third bring the other two.
        QCOMPARE(statuses, QStringList({"等待微信扫码支付", "用户支付中，请在手机上确认", "支付成功"}));
        // Times are in the model's milliseconds. The first poll comes one interval of 3000 after
        // opening, not at once; 100 are left as slack for timer rounding.
        QVERIFY2(firstPollAt - openedAt >= 2900, qPrintable(QString::number(firstPollAt - openedAt)));
        QCOMPARE(requestCount(statusPath(orderId)), 3);
        QVERIFY(openWhenPaid);
        // Account and history are asked for again at once.
        QTRY_COMPARE(requestCount("/mavelo-api/me"), 1);
        QTRY_COMPARE(requestCount("/mavelo-api/billing/summary"), 1);
        QTRY_VERIFY(!model->payOpen());
        // The paid sheet stays up for a while so that the success can be seen; it must not close
        // sooner than 1700 of the model's milliseconds after payment.
        QVERIFY2(Clock::monotonicMs() - paidAt >= 1700, qPrintable(QString::number(Clock::monotonicMs() - paidAt)));
        // The new plan's name comes from the account reply asked for after payment, not from the
        // plan that was bought.
        QTRY_COMPARE(model->tierName(), QStringLiteral("专业版"));
        QTRY_VERIFY(!model->orders().isEmpty());
        QCOMPARE(model->orders().first().id, orderId);
        QCOMPARE(model->orders().first().statusText, QStringLiteral("已支付"));
        QVERIFY(model->qrImage().isNull() && model->pendingOrderId().isEmpty());
        // No polling after the sheet closed.
        QVERIFY(settle(10));
        QCOMPARE(traffic.made(statusPath(orderId)), 3);
    }

    // The link is looked for under qrText, codeUrl and code_url, in that order, and a value that
    // is not text is passed over. An empty text is not passed over: see "empty qrText wins" in
    // replyThatIsNoOrderOpensNoSheet_data.
    void paymentLink_data()
    {
        QTest::addColumn<QJsonObject>("payment");
        QTest::addColumn<QString>("link");
        QTest::newRow("qrText first") << QJsonObject{{"qrText", "q"}, {"codeUrl", "c"}, {"code_url", "u"}} << "q";
        QTest::newRow("codeUrl") << QJsonObject{{"codeUrl", "c"}, {"code_url", "u"}} << "c";
        QTest::newRow("code_url") << QJsonObject{{"code_url", "u"}} << "u";
        QTest::newRow("qrText not text") << QJsonObject{{"qrText", 5}, {"codeUrl", QJsonValue::Null}, {"code_url", "u"}}
                                         << "u";
    }
    void paymentLink()
    {
        QFETCH(QJsonObject, payment);
        QFETCH(QString, link);
        openSheet("P1", payment);
        QCOMPARE(model->pendingCodeUrl(), link);
        QVERIFY(!model->qrImage().isNull());
        QCOMPARE(model->payStatus(), QStringLiteral("等待微信扫码支付"));
        // Copying hands over exactly the link.
        BillingFixture::FakeDesktop desktop;
        model->copyCodeUrl();
        QCOMPARE(desktop.copied, QStringList{link});
        QCOMPARE(model->toast(), QStringLiteral("支付链接已复制，可粘贴到微信打开"));
        // Closing the sheet clears the link, so copying afterwards hands nothing to the clipboard
        // and the count stays at one.
        model->closePay();
        model->copyCodeUrl();
        QCOMPARE(desktop.copied.size(), 1);
    }

    // The service may number its orders. The number has to become plain text once, as the same id
    // goes into the status path and the cancel path.
    void orderIdAsNumberIsPolledAndCancelledAsText()
    {
        service.scriptApi(QStringLiteral("/orders/1024/status"), Reply::json(200, statusReply("pending", "NOTPAY")));
        openSheet(1024);
        QCOMPARE(model->pendingOrderId(), QStringLiteral("1024"));
        QTRY_VERIFY(requestCount(statusPath("1024")) >= 2);
        model->cancelPay();
        QTRY_COMPARE(requestCount(ordersPath + "/1024/cancel"), 1);
    }

    // A reply that is no order to pay (no order id to ask about, or no link to
    // scan) fails with the action's text; no sheet opens to wait for ever.
    void replyThatIsNoOrderOpensNoSheet_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<Reply>("reply");
        const QJsonObject link{{"qrText", "weixin://wxpay/x"}};
        QTest::newRow("not json") << false << Reply::raw(200, "not json", "text/plain");
        QTest::newRow("empty object") << false << Reply::json(200, {});
        QTest::newRow("no order id") << false << Reply::json(200, orderReply(QJsonValue(), link));
        QTest::newRow("empty order id") << false << Reply::json(200, orderReply("", link));
        QTest::newRow("order not an object") << false << Reply::json(200, {{"order", "O1"}, {"payment", link}});
        QTest::newRow("no payment") << false << Reply::json(200, orderReply("O1", {}));
        // An empty qrText is still text, so it is chosen and codeUrl is not looked at. The order
        // then has no link and counts as unusable.
        QTest::newRow("empty qrText wins")
            << false << Reply::json(200, orderReply("O1", {{"qrText", ""}, {"codeUrl", "c"}}));
        QTest::newRow("reopen, not json") << true << Reply::raw(200, "not json", "text/plain");
        QTest::newRow("reopen, no link") << true << Reply::json(200, orderReply("R9", {}));
    }
    void replyThatIsNoOrderOpensNoSheet()
    {
        QFETCH(bool, reopen);
        QFETCH(Reply, reply);
        // Creating and reopening go to different paths; the same kinds of bad reply must end the
        // same way on both.
        service.scriptOnce(reopen ? QStringLiteral("/mavelo-api/orders/R9/pay") : QString::fromUtf8(ordersPath), reply);
        if (reopen)
            model->reopenOrder(BillingOrder("R9", "t", "pending", "待支付", "", 1, true));
        else
            model->buyPackage(model->packages().first());
        // The end of busy marks the end of the attempt, since no sheet opens that could be waited
        // for.
        QTRY_VERIFY(!model->busy());
        QCOMPARE(model->toast(), reopen ? QStringLiteral("获取支付二维码失败") : QStringLiteral("创建订单失败"));
        QVERIFY(!model->payOpen());
        QVERIFY(model->pendingOrderId().isEmpty() && model->pendingCodeUrl().isEmpty());
    }

    // A refused session ends polling: every later poll would be refused too.
    void pollingStopsWhenTheSessionIsRefused()
    {
        service.scriptApi(QStringLiteral("/orders/U1/status"), Reply::json(401, {{"error", "未登录或登录已过期"}}));
        openSheet("U1");
        // The status line and the toast carry the same sentence, and the sheet stays open: whether
        // the order was paid is not known, so it is not called failed.
        QTRY_COMPARE(model->payStatus(), QStringLiteral("登录已失效，请重新登录后查看支付结果"));
        QCOMPARE(model->toast(), QStringLiteral("登录已失效，请重新登录后查看支付结果"));
        QVERIFY(model->payOpen());
        // Ten poll intervals later it has not been asked again.
        QVERIFY(settle(10));
        // Exactly one request: the refused one. Other failures are asked again, as
        // failedPollsAreRetried shows.
        QCOMPARE(traffic.made(statusPath("U1")), 1);
    }

    // A status reply about another order is none of this order's: it neither
    // pays the sheet nor changes its status line; it is logged, and the order
    // is asked again until a reply about it comes.
    void replyAboutAnotherOrderIsNoStatus_data()
    {
        QTest::addColumn<QJsonValue>("id"); // the sheet's order
        QTest::addColumn<QJsonObject>("other"); // the reply about another order
        QTest::addColumn<QString>("answered"); // the other order's id, as logged
        const QJsonObject success{{"tradeState", "SUCCESS"}};
        QTest::newRow("another order paid")
            << QJsonValue("A1")
            << QJsonObject{{"order", QJsonObject{{"id", "B2"}, {"status", "paid"}}}, {"payment", success}} << "B2";
        QTest::newRow("another order being paid")
            << QJsonValue("A1")
            << QJsonObject{{"order", QJsonObject{{"id", "B2"}, {"status", "pending"}}},
                           {"payment", QJsonObject{{"tradeState", "USERPAYING"}}}}
            << "B2";
        // Ids sent as numbers are compared as well, so 1025 must not pass for 1024.
        QTest::newRow("another order's number")
            << QJsonValue(1024)
            << QJsonObject{{"order", QJsonObject{{"id", 1025}, {"status", "paid"}}}, {"payment", success}} << "1025";
        // A null id is there but names nothing, so the reply is refused and logged with an empty
        // answer. Leaving the id out altogether would be accepted.
        QTest::newRow("an id that names no order")
            << QJsonValue("A1") << QJsonObject{{"order", QJsonObject{{"id", QJsonValue::Null}, {"status", "paid"}}}}
            << "";
    }
    void replyAboutAnotherOrderIsNoStatus()
    {
        QFETCH(QJsonValue, id);
        QFETCH(QJsonObject, other);
        QFETCH(QString, answered);
        // Uses the model's own conversion, so the path scripted here is the one the model will
        // ask, for text and number ids alike.
        const QString orderId = BillingModel::orderIdText(id);
        const QString path = QString::fromUtf8(statusPath(orderId));
        // The scripts are used up in the order given: two replies about the other order, then one
        // about this order. That gives the three requests and two log lines checked below.
        service.scriptOnce(path, Reply::json(200, other));
        service.scriptOnce(path, Reply::json(200, other));
        service.scriptOnce(path, Reply::json(200, {{"order", QJsonObject{{"id", id}, {"status", "paid"}}}}));
        QStringList statuses;
        connect(model.get(), &BillingModel::payStatusChanged, model.get(), [&] { statuses << model->payStatus(); });
        // The log also holds what earlier tests wrote, so only the lines after this point are
        // compared.
        const qsizetype logged = TestSupport::logEvents().size();

        openSheet(id);
        QTRY_VERIFY(model->paid());
        QCOMPARE(requestCount(path.toUtf8()), 3);
        QCOMPARE(statuses, QStringList{QStringLiteral("支付成功")}); // nothing before this order's own reply
        QCOMPARE(TestSupport::logEvents().mid(logged),
                 QStringList(2,
                             QStringLiteral("pay_status_other_order asked=") + orderId + QStringLiteral(" answered=")
                                 + answered));
    }

    void countdownExpiresWhilePollingGoesOn()
    {
        service.scriptApi(QStringLiteral("/orders/E1/status"), Reply::json(200, statusReply("pending", "NOTPAY")));
        openSheet("E1");
        // The full countdown of 300 s takes about 0.3 s here; the long timeout is for a slow
        // machine.
        QTRY_COMPARE_WITH_TIMEOUT(model->countdown(), 0, 10000);
        QCOMPARE(model->payStatus(), QStringLiteral("二维码可能已过期，请关闭后重新下单"));
        QCOMPARE(model->countdownText(), QStringLiteral("二维码可能已过期"));
        // Polling goes on after expiry; a user paying or a late payment still count.
        const qsizetype polls = requestCount(statusPath("E1"));
        // Replaces the lasting reply while the model goes on polling, so the next poll gets the
        // new one.
        service.scriptApi(QStringLiteral("/orders/E1/status"), Reply::json(200, statusReply("pending", "USERPAYING")));
        QTRY_COMPARE(model->payStatus(), QStringLiteral("用户支付中，请在手机上确认"));
        QVERIFY(requestCount(statusPath("E1")) > polls);
        // The new status does not bring the countdown back; the two lines on the sheet are
        // independent of each other once it has run out.
        QCOMPARE(model->countdownText(), QStringLiteral("二维码可能已过期"));
        service.scriptApi(QStringLiteral("/orders/E1/status"), Reply::json(200, statusReply("paid", "SUCCESS")));
        QTRY_VERIFY(model->paid());
        QCOMPARE(model->toast(), QStringLiteral("支付成功，+100 积分已到账"));
    }

    void onePollAtATime()
    {
        // Replies held for some 30 poll intervals: no request while one is
        // under way, the next one as soon as it is back.
        Reply held = Reply::json(200, statusReply("pending", "NOTPAY"));
        // The service keeps the reply until releaseHeld(), so the poll stays under way for as long
        // as the test wants.
        held.held = true;
        service.scriptApi(QStringLiteral("/orders/W1/status"), held);
        openSheet("W1");
        for (int poll = 1; poll <= 3; ++poll) {
            // One poll is waiting at the service at the start of each round; the second and third
            // rounds also need the release before them to have set off a new poll.
            QTRY_COMPARE(service.heldCount(), 1);
            TestSupport::runClock(30 * BillingModel::pollInterval);
            // The script has to change before the release: the next poll follows at once, and with
            // the old script its reply would be held with nobody left to release it.
            if (poll == 3) // the polls after it are answered at once
                service.scriptApi(QStringLiteral("/orders/W1/status"),
                                  Reply::json(200, statusReply("pending", "NOTPAY")));
            service.releaseHeld();
        }
        QTRY_VERIFY_WITH_TIMEOUT(traffic.made(statusPath("W1")) >= 3, 10000);
        // The most requests to this path that were under way together; a timer that polled without
        // looking would have stacked up some thirty.
        QCOMPARE(traffic.mostAtOnce(statusPath("W1")), 1);
    }

    // A server error and then a broken connection each cost one poll and nothing else: the third
    // request is answered as paid and the purchase ends normally.
    void failedPollsAreRetried()
    {
        service.scriptOnce(QString::fromUtf8(statusPath("F1")), Reply::json(500, {{"error", "忙"}}));
        service.scriptOnce(QString::fromUtf8(statusPath("F1")), Reply::resetting());
        service.scriptOnce(QString::fromUtf8(statusPath("F1")), Reply::json(200, statusReply("paid", "SUCCESS")));
        openSheet("F1");
        QTRY_VERIFY(model->paid());
        QCOMPARE(requestCount(statusPath("F1")), 3);
        QCOMPARE(model->toast(), QStringLiteral("支付成功，+100 积分已到账"));
    }

    void cancel_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("toast");
        QTest::newRow("confirmed") << Reply::json(200, {{"order", QJsonObject{{"status", "cancelled"}}}})
                                   << "订单已取消";
        QTest::newRow("refused") << Reply::json(409, {{"error", "订单已支付，无法取消"}}) << "订单已支付，无法取消";
        QTest::newRow("refused without text") << Reply::json(409, {{"error", ""}}) << "取消订单失败";
        // An empty expected toast stands for a network failure, whose text after the fixed
        // beginning varies and so is not compared.
        QTest::newRow("no answer") << Reply::resetting() << "";
    }
    void cancel()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, toast);
        service.scriptApi(QStringLiteral("/orders/C1/status"), Reply::json(200, statusReply("pending", "NOTPAY")));
        service.scriptApi(QStringLiteral("/orders/C1/cancel"), reply);
        openSheet("C1");
        QTRY_VERIFY(requestCount(statusPath("C1")) >= 1);
        model->cancelPay();
        // Taken straight after cancelPay(), before events run again. It counts requests made
        // rather than received, as a poll sent earlier may not have reached the service yet.
        const int polls = traffic.made(statusPath("C1"));
        QVERIFY(!model->payOpen());
        QVERIFY(model->qrImage().isNull());
        // Nothing is claimed before the service has answered.
        QVERIFY(model->toast().isEmpty());
        QTRY_COMPARE(requestCount(ordersPath + "/C1/cancel"), 1);
        QCOMPARE(service.requestsTo(ordersPath + "/C1/cancel").first().json(), QJsonObject());
        if (toast.isEmpty())
            QTRY_VERIFY(model->toast().startsWith(QStringLiteral("网络请求失败：")));
        else
            QTRY_COMPARE(model->toast(), toast);
        QVERIFY(settle(10));
        QCOMPARE(traffic.made(statusPath("C1")), polls);
    }

    // Signing out with a sheet open: cancelling still closes it, but without a token there is
    // nothing to send and so nothing to report.
    void cancelWithoutTokenSendsNothing()
    {
        openSheet("C2");
        session.signOut();
        model->cancelPay();
        QVERIFY(!model->payOpen());
        QVERIFY(settle());
        QCOMPARE(traffic.made(ordersPath + "/C2/cancel"), 0);
        QVERIFY(model->toast().isEmpty());
    }

    // A status reply that arrives after its order left the sheet changes nothing:
    // a late "paid" of a cancelled order never marks the next order paid.
    void lateStatusReplyChangesNothing_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("cancelled") << "cancel";
        QTest::newRow("new order") << "new";
        QTest::newRow("same order reopened") << "reopen";
        QTest::newRow("model gone") << "gone";
    }
    void lateStatusReplyChangesNothing()
    {
        QFETCH(QString, then);
        Reply late = Reply::json(200, statusReply("paid", "SUCCESS"));
        late.held = true; // until the sheet has gone on
        // The one-time script answers the first poll and the lasting one after it answers the
        // rest, so the only "paid" in this test is the late reply.
        service.scriptOnce(QString::fromUtf8(statusPath("A1")), late);
        service.scriptApi(QStringLiteral("/orders/A1/status"), Reply::json(200, statusReply("pending", "NOTPAY")));
        service.scriptApi(QStringLiteral("/orders/B1/status"), Reply::json(200, statusReply("pending", "NOTPAY")));
        service.scriptApi(QStringLiteral("/orders/A1/cancel"), Reply::json(200, {}));
        service.scriptApi(QStringLiteral("/orders/A1/pay"), Reply::json(200, orderReply("A1", {{"qrText", "again"}})));
        openSheet("A1");
        QTRY_COMPARE(requestCount(statusPath("A1")), 1); // the held one is under way
        // Turns null when the model is destroyed, which shows later that nothing, such as a poll
        // still waiting for its reply, kept it alive.
        QPointer<BillingModel> watched = model.get();
        if (then == QLatin1String("cancel")) {
            model->cancelPay();
        } else if (then == QLatin1String("new")) {
            model->cancelPay();
            openSheet("B1");
        } else if (then == QLatin1String("reopen")) {
            // The hardest case: the late reply is about the very order on the sheet again, so
            // comparing order ids is not enough. It has to be dropped because it was asked for by
            // the sheet that closed.
            model->cancelPay();
            model->reopenOrder(BillingOrder("A1", "t", "pending", "待支付", "", 12, true));
            QTRY_VERIFY(model->payOpen());
        } else {
            model.reset();
        }
        service.releaseHeld();
        // The late reply has come back (and been dropped), and the client has
        // had the time of ten polls to act on it.
        QTRY_VERIFY_WITH_TIMEOUT(traffic.cameBack(statusPath("A1"), 0), 10000);
        QVERIFY(settle(10));
        // A payment makes the model reload account and history, so no such request means the late
        // reply was not acted on, even briefly.
        QCOMPARE(traffic.made("/mavelo-api/me"), 0);
        QCOMPARE(traffic.made("/mavelo-api/billing/summary"), 0);
        if (then == QLatin1String("gone")) {
            QVERIFY(!watched);
            QCOMPARE(traffic.made(statusPath("A1")), 1);
            return;
        }
        QVERIFY(!model->paid());
        QVERIFY(!model->toast().startsWith(QStringLiteral("支付成功")));
        // Cancelling alone leaves no sheet; after a new or reopened order its sheet must still be
        // open, as the late reply may not close it either.
        QCOMPARE(model->payOpen(), then != QLatin1String("cancel"));
    }

    // Destroying the model with a sheet open must stop its timers. The twenty intervals are long
    // enough for a surviving poll timer to show itself.
    void modelGoneStopsCountdownAndPolling()
    {
        service.scriptApi(QStringLiteral("/orders/G1/status"), Reply::json(200, statusReply("pending", "NOTPAY")));
        openSheet("G1");
        QTRY_VERIFY(requestCount(statusPath("G1")) >= 1);
        model.reset();
        // A poll already under way still comes back; none is made after.
        const int polls = traffic.made(statusPath("G1"));
        QVERIFY(settle(20));
        QCOMPARE(traffic.made(statusPath("G1")), polls);
    }

    void secondOrderWhileBusyDoesNothing()
    {
        Reply created = Reply::json(200, orderReply("S1", {{"qrText", "x"}}));
        // Holding the create reply keeps the model busy while the two further orders are tried.
        created.held = true;
        service.scriptOnce(QString::fromUtf8(ordersPath), created);
        model->buyPackage(model->packages().at(1));
        model->buyTier(model->tiers().first());
        model->reopenOrder(BillingOrder("Z", "t", "pending", "待支付", "", 1, true));
        // Still the toast of the first order: a reopen that had started would have put its own
        // progress text here.
        QCOMPARE(model->toast(), QStringLiteral("正在生成订单…"));
        QTRY_COMPARE(service.heldCount(), 1);
        service.releaseHeld();
        QTRY_VERIFY(model->payOpen());
        QCOMPARE(requestCount(ordersPath), 1);
        QCOMPARE(requestCount(ordersPath + "/Z/pay"), 0);
        // The pack keyed pkg-600 gives 300 points.
        QCOMPARE(model->payGive(), qint64(300));
        QCOMPARE(service.requestsTo(ordersPath).first().json().value("itemKey").toString(), QStringLiteral("pkg-600"));
    }

    void orderFailures_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("toast");
        QTest::newRow("create refused") << false << Reply::json(400, {{"error", "未知的套餐或积分包"}})
                                        << "未知的套餐或积分包";
        QTest::newRow("create unreachable") << false << Reply::resetting() << "网络请求失败：";
        // The service's text may come under "message" when there is no "error".
        QTest::newRow("reopen refused") << true << Reply::json(409, {{"message", "订单当前状态不可支付"}})
                                        << "订单当前状态不可支付";
        // An empty service message never leaves an empty toast.
        QTest::newRow("create refused without text") << false << Reply::json(400, {{"error", ""}}) << "创建订单失败";
        // An "error" that is there but empty hides the "message" beside it, and the action's own
        // text is shown in place of both.
        QTest::newRow("reopen refused without text")
            << true << Reply::json(409, {{"error", ""}, {"message", "m"}}) << "获取支付二维码失败";
    }
    void orderFailures()
    {
        QFETCH(bool, reopen);
        QFETCH(Reply, reply);
        QFETCH(QString, toast);
        service.scriptOnce(reopen ? QStringLiteral("/mavelo-api/orders/R9/pay") : QString::fromUtf8(ordersPath), reply);
        if (reopen) {
            model->reopenOrder(BillingOrder("R9", "t", "unpaid", "unpaid", "", 1, true));
            QCOMPARE(model->toast(), QStringLiteral("获取支付二维码…"));
        } else {
            model->buyPackage(model->packages().first());
        }
        QVERIFY(model->busy());
        QTRY_VERIFY(!model->busy());
        // Only the beginning is compared, because the text of a network failure goes on with
        // details that vary.
        QVERIFY2(model->toast().startsWith(toast), qPrintable(model->toast()));
        QVERIFY(!model->payOpen());
    }

    // An order from the history does not say how many points it gives, so the gift is 0 and the
    // success toast leaves out the number instead of showing "+0".
    void reopenPaysWithoutKnownPoints()
    {
        service.scriptApi(QStringLiteral("/orders/R1/pay"),
                          Reply::json(200, orderReply("R1", {{"codeUrl", "weixin://r1"}})));
        service.scriptApi(QStringLiteral("/orders/R1/status"), Reply::json(200, statusReply("paid", "SUCCESS")));
        model->reopenOrder(BillingOrder("R1", "专业版 套餐", "created", "created", "", 59, true));
        QTRY_COMPARE(model->toast(), QStringLiteral("支付成功，积分已到账"));
        QVERIFY(model->paid());
        QCOMPARE(service.requestsTo(ordersPath + "/R1/pay").first().json(),
                 QJsonObject({{"paymentProvider", "wechat"}}));
        QCOMPARE(model->payTitle(), QStringLiteral("专业版 套餐"));
        QCOMPARE(model->payAmount(), qint64(59));
        QCOMPARE(model->payGive(), qint64(0));
    }

    // Three conditions each stop a reopen before it starts: the order is not payable, it has no
    // id, or nobody is signed in. Nothing is sent, and no toast appears, unlike when buying
    // without a token.
    void reopenThatCannotBeAskedDoesNothing_data()
    {
        QTest::addColumn<BillingOrder>("order");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("not payable") << BillingOrder("P", "t", "paid", "已支付", "", 1, false) << true;
        QTest::newRow("empty id") << BillingOrder("", "t", "pending", "待支付", "", 1, true) << true;
        QTest::newRow("no token") << BillingOrder("P", "t", "pending", "待支付", "", 1, true) << false;
    }
    void reopenThatCannotBeAskedDoesNothing()
    {
        QFETCH(BillingOrder, order);
        QFETCH(bool, signedIn);
        if (!signedIn)
            session.signOut();
        model->reopenOrder(order);
        QVERIFY(!model->busy());
        QVERIFY(model->toast().isEmpty());
        QVERIFY(settle());
        QCOMPARE(traffic.made(), 0);
    }

    // Buying while signed out is answered with a request to sign in; the model must not be left
    // busy, or a purchase after signing in would be ignored.
    void buyingWithoutToken()
    {
        session.signOut();
        model->buyTier(model->tiers().first());
        QCOMPARE(model->toast(), QStringLiteral("请先登录卖家账号后再购买"));
        QVERIFY(!model->busy());
        QVERIFY(settle());
        QCOMPARE(traffic.made(), 0);
    }

    void exportWritesTheHistory()
    {
        BillingFixture::FakeDialogs dialogs;
        BillingFixture::FakeDesktop desktop;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.json"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // Longer than the new content, so writing over it without cutting it would leave a
            // tail of "x" and the JSON would not parse.
            old.write(QByteArray(10000, 'x')); // replaced whole
        }
        service.scriptOnce(QStringLiteral("/mavelo-api/me"),
                           Reply::json(200, {{"user", QJsonObject{{"points", 1280}, {"tier", "pro"}}}}));
        service.scriptOnce(
            QStringLiteral("/mavelo-api/billing/summary"),
            Reply::json(200,
                        {{"orders",
                          QJsonArray{QJsonObject{{"id", "SO9"},
                                                 {"title", "b/a"},
                                                 {"status", "unpaid"},
                                                 {"amount", 59},
                                                 {"createdAt", "2026-03-05T08:09:00Z"}},
                                     QJsonObject{{"title", "second"}, {"status", "paid"}}}},
                         {"ledger",
                          QJsonArray{QJsonObject{
                              {"type", "开通套餐"}, {"change", -10}, {"balance", 120}, {"time", "昨天"}}}}}));
        model->loadAccount();
        model->loadOrders();
        // The export writes what the model holds at that moment, so both replies must have been
        // taken in first.
        QTRY_COMPARE(model->userPoints(), qint64(1280));
        QTRY_COMPARE(model->orders().size(), 2);

        // Cancelled: no file, the toast as it was.
        model->exportOrders();
        QCOMPARE(dialogs.saveRequests.size(), 1);
        QCOMPARE(dialogs.saveRequests.first().suggestedName, QStringLiteral("映岚订单流水.json"));
        QVERIFY(model->toast().isEmpty());

        // The file there is replaced once the seller says so.
        dialogs.saveAnswers.enqueue(path);
        dialogs.replaceAnswers.enqueue(true);
        // The file's time has whole seconds. An export at 10:00:05.9 writes 10:00:05, which is
        // earlier than a start at 10:00:05.7; one second off the start allows for that.
        const QDateTime before = Clock::now().toUTC().addSecs(-1);
        model->exportOrders();
        QCOMPARE(dialogs.replaceAsked, QStringList{path});
        QCOMPARE(model->toast(), QStringLiteral("订单流水已导出"));
        QCOMPARE(desktop.revealed, QStringList{path});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QJsonParseError error;
        const QJsonObject document = QJsonDocument::fromJson(bytes, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        // QJsonObject gives its keys sorted, so this list fixes the set of fields, not their order
        // in the file.
        QCOMPARE(document.keys(), QStringList({"exportedAt", "ledger", "orders", "points", "tier"}));
        const QString exportedAt = document.value("exportedAt").toString();
        // The pattern ends with \z, so a line feed after the time would not pass.
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\\z").match(exportedAt).hasMatch(),
                 qPrintable(exportedAt));
        QVERIFY(QDateTime::fromString(exportedAt, Qt::ISODate) >= before);
        QCOMPARE(document.value("points").toInteger(), qint64(1280));
        QCOMPARE(document.value("tier").toString(), QStringLiteral("pro"));
        // Orders are written as the page shows them, with the short local time and the amount as a
        // whole number. Missing fields appear as 0 or an empty text rather than being left out.
        QCOMPARE(
            document.value("orders").toArray(),
            QJsonArray({QJsonObject{{"amount", 59}, {"status", "unpaid"}, {"time", "03-05 16:09"}, {"title", "b/a"}},
                        QJsonObject{{"amount", 0}, {"status", "paid"}, {"time", ""}, {"title", "second"}}}));
        QCOMPARE(document.value("ledger").toArray(),
                 QJsonArray({QJsonObject{
                     {"balance", 120}, {"change", -10}, {"note", ""}, {"time", "昨天"}, {"type", "开通套餐"}}}));
        // Pretty-printed with sorted keys, Chinese unescaped, "/" escaped, no ids.
        QVERIFY(bytes.contains("\n    \"exportedAt\""));
        QVERIFY(bytes.indexOf("\"amount\"") < bytes.indexOf("\"status\""));
        QVERIFY(bytes.contains("\"b\\/a\""));
        QVERIFY(bytes.contains("开通套餐"));
        QVERIFY(!bytes.contains("SO9") && !bytes.contains("\"id\""));

        // A write that fails leaves the file it was to replace as it was: a
        // folder that is not there, and a name at the longest a folder takes,
        // beside which no temporary file can be made.
        model->exportOrders(); // cancelled again
        // 250 letters and the suffix make 255 bytes, the longest file name common Linux file
        // systems take, so a temporary name made by adding to it is too long.
        const QString longest = dir.filePath(QString(250, u'o') + QStringLiteral(".json"));
        {
            QFile old(longest);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(10000, 'x'));
        }
        // One answer is enough for the two targets: the file in the missing folder does not exist,
        // so replacing it is not asked about.
        dialogs.replaceAnswers.enqueue(true); // the longest name is there
        for (const QString &target : {longest, dir.filePath(QStringLiteral("missing/out.json"))}) {
            dialogs.saveAnswers.enqueue(target);
            model->exportOrders();
            QCOMPARE(model->toast(), QStringLiteral("导出失败"));
        }
        // Still the one from the successful export: a failed export shows nothing in the file
        // manager.
        QCOMPARE(desktop.revealed.size(), 1);
        QFile kept(longest);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray(10000, 'x'));
        // The missing folder is not created on the way.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary file left
    }

    // An export before anything was loaded still writes a complete file. Comparing with empty
    // arrays and 0 tells fields that are there from fields left out, which would read as
    // undefined.
    void emptyExport()
    {
        BillingFixture::FakeDialogs dialogs;
        BillingFixture::FakeDesktop desktop;
        QTemporaryDir dir;
        dialogs.saveAnswers.enqueue(dir.filePath(QStringLiteral("e.json")));
        model->exportOrders();
        QFile file(dir.filePath(QStringLiteral("e.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(document.value("orders"), QJsonValue(QJsonArray()));
        QCOMPARE(document.value("ledger"), QJsonValue(QJsonArray()));
        QCOMPARE(document.value("points"), QJsonValue(0));
        QCOMPARE(document.value("tier"), QJsonValue("starter"));
    }

    // The file always ends in ".json", and where no file manager can show it
    // the toast gives its path, which is also on the clipboard.
    void exportNamedWithoutSuffixAndNoFileManager()
    {
        BillingFixture::FakeDialogs dialogs;
        BillingFixture::FakeDesktop desktop;
        // Makes showing the file fail, which is what sends the model to the clipboard.
        desktop.failing = true;
        QTemporaryDir dir;
        dialogs.saveAnswers.enqueue(dir.filePath(QStringLiteral("三月流水")));
        model->exportOrders();
        const QString path = dir.filePath(QStringLiteral("三月流水.json"));
        QVERIFY(QFile::exists(path));
        // The only file is the one with the suffix, so nothing was written under the name as it
        // was typed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("三月流水.json")});
        QTRY_COMPARE(model->toast(), QStringLiteral("订单流水已导出 · 无法打开文件管理器，路径已复制：") + path);
        QCOMPARE(desktop.copied, QStringList{path});
    }
};

// The generated .moc file is included after it because a class with Q_OBJECT is defined in this
// source file and not in a header.
MAVELO_TEST_MAIN(TestBillingModel)
#include "tst_billingmodel.moc"
