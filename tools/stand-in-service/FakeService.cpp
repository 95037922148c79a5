/*
 * Plays the server side of the client's API, keeping accounts, sessions, orders and video tasks in
 * its own maps. answer() routes by path: files, the update check and the sign-in calls are handled
 * without a token, and the other API paths first go through bearer(), which turns a token from
 * signIn() into the stored account. Handlers change that account in place, spending points through
 * charge() and adding them through credit(), which also write the ledger. Videos and orders make
 * progress only when the client polls their status. An empty optional means that no route here
 * matched the request.
 */
#include "FakeService.h"

#include "FakeMedia.h"
#include "billing/FeatureCosts.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <QUrl>
#include <QUuid>
#include <QVersionNumber>

namespace {

using Reply = StandInService::Reply;

// The length is tested first, so at(0) is not reached for an empty text. The explicit range
// accepts ASCII digits only, where QChar::isDigit() would also take digits of other scripts.
bool isPhone(const QString &phone)
{
    if (phone.size() != 11 || phone.at(0) != u'1')
        return false;
    return std::all_of(phone.cbegin(), phone.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Errors share one body shape, an object with the message under "error"; the HTTP status tells the
// cases apart.
Reply failure(int status, const QString &error)
{
    return Reply::json(status, {{"error", error}});
}

QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

struct CatalogueItem
{
    const char *type;
    const char *key;
    const char *title;
    qint64 amount;
    qint64 points;
};

// The plans and point packs the service sells.
constexpr CatalogueItem catalogue[] = {
    {"tier", "starter", "入门版 套餐", 19, 190},
    {"tier", "pro", "专业版 套餐", 59, 590},
    {"tier", "business", "企业版 套餐", 99, 990},
    {"package", "pkg-100", "100 积分 · 约 10 张主图", 12, 100},
    {"package", "pkg-600", "300 积分 · 约 30 张主图", 35, 300},
    {"package", "pkg-2000", "990 积分 · 约 99 张主图", 110, 990},
};

// Gives the label printed on the card. The cases mirror those of imageCost(), so a new output type
// needs a branch in both, or its label and price will disagree. An unknown type counts as a main
// image in both.
const char *imageKind(const QString &outputType)
{
    if (outputType == QLatin1String("sku"))
        return "SKU 白底图";
    if (outputType == QLatin1String("poster"))
        return "活动海报";
    if (outputType == QLatin1String("detail"))
        return "详情页模块";
    return "平台主图";
}

// What a picture of the kind costs: the client's cost table says.
const FeatureCosts::Cost &imageCost(const QString &outputType)
{
    using FeatureCosts::Feature;
    if (outputType == QLatin1String("sku"))
        return FeatureCosts::of(Feature::SkuImage);
    if (outputType == QLatin1String("poster"))
        return FeatureCosts::of(Feature::Poster);
    if (outputType == QLatin1String("detail"))
        return FeatureCosts::of(Feature::DetailModule);
    return FeatureCosts::of(Feature::MainImage);
}

// What a text costs: a plan of the detail page (its reply template names the
// page's modules) is priced as such, any other text as listing copy.
const FeatureCosts::Cost &textCost(const QJsonObject &shape)
{
    using FeatureCosts::Feature;
    // Only the presence of the key counts, whatever its value. An empty shape, which is what a
    // prompt without a usable template leaves, is therefore priced as copy.
    return FeatureCosts::of(shape.contains(QLatin1String("modules")) ? Feature::DetailPlan : Feature::Copy);
}

// A JSON template with every text replaced by a sample built from it.
QJsonValue fillTemplate(const QJsonValue &value, const QString &subject)
{
    // Recursion happens through objects only. The two-argument form of arg() fills both places in
    // one pass, so a "%1" inside the template text is left alone.
    if (value.isString())
        return QStringLiteral("%1 · %2").arg(subject, value.toString());
    if (value.isArray()) {
        const QJsonArray items = value.toArray();
        QJsonArray filled;
        // Only the first element serves as the sample, whatever the length of the array. An
        // element that is itself an object or array converts to an empty text.
        const QString sample = items.isEmpty() ? QStringLiteral("卖点") : items.first().toVariant().toString();
        // An array comes back with exactly four texts: ["材质"] with the subject 演示 becomes "演示
        // 1：材质" to "演示 4：材质".
        for (int i = 1; i <= 4; ++i)
            filled.append(QStringLiteral("%1 %2：%3").arg(subject).arg(i).arg(sample));
        return filled;
    }
    if (value.isObject()) {
        QJsonObject filled;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            filled.insert(it.key(), fillTemplate(it.value(), subject));
        return filled;
    }
    // Numbers, booleans and null keep their template value.
    return value;
}

} // namespace

// Seeds one account, so that password login works before anyone registers. Its figures agree with
// each other: a quota of 2000 less 720 used leaves the 1280 points, which is also the balance in
// its first ledger entry.
FakeService::FakeService(StandInService *service) : m_service(service)
{
    Account demo;
    demo.phone = QString::fromLatin1(demoPhone);
    demo.password = QString::fromLatin1(demoPassword);
    demo.points = 1280;
    demo.quota = 2000;
    demo.used = 720;
    demo.tier = QStringLiteral("pro");
    demo.ledger.append(QJsonObject{
        {"createdAt", now()}, {"type", "开通套餐"}, {"note", "专业版"}, {"change", 590}, {"balance", 1280}});
    m_accounts.insert(demo.phone, demo);
}

// The values are kept as given and read again on each request, so a later call changes what
// update() and the download file report from then on.
void FakeService::setLatestRelease(const QString &version, const QString &build, bool required)
{
    m_latestVersion = version;
    m_latestBuild = build;
    m_updateRequired = required;
}

std::optional<Reply> FakeService::answer(const Request &request)
{
    // The order of the tests matters: the update and auth paths also begin with /mavelo-api/, so
    // they must be matched before the token check, or signing in would itself require a token.
    const QByteArray path = request.path;
    if (path.startsWith("/files/"))
        return answerFile(path);
    if (path == "/mavelo-api/client/update")
        return update(request);
    if (path.startsWith("/mavelo-api/auth/"))
        return answerAccount(path, request.json());
    if (!path.startsWith("/mavelo-api/"))
        return std::nullopt;
    Account *account = bearer(request);
    if (!account)
        return failure(401, QStringLiteral("登录已过期，请重新登录"));
    // The handler receives the stored account itself, not a copy, so charges and credits last
    // beyond this request.
    return answerSignedIn(request, *account);
}

std::optional<Reply> FakeService::answerAccount(const QByteArray &path, const QJsonObject &body)
{
    const QString phone = body.value(QLatin1String("phone")).toString();
    const QString code = body.value(QLatin1String("code")).toString();
    const QString password = body.value(QLatin1String("password")).toString();
    // Password login is decided before the isPhone() test, so a malformed number gets the same 401
    // as an unknown number or a wrong password.
    if (path == "/mavelo-api/auth/login/password") {
        auto account = m_accounts.find(phone);
        // An account without a password is refused here, so sending an empty one does not open it.
        // The end() test must come first, because the iterator is dereferenced after it.
        if (account == m_accounts.end() || account->password.isEmpty() || account->password != password)
            return failure(401, QStringLiteral("手机号或密码错误"));
        return signIn(*account);
    }
    if (!isPhone(phone))
        return failure(400, QStringLiteral("请输入正确的手机号"));
    // Nothing is stored for the phone; the code is a constant that the reply hands back to the
    // client.
    if (path == "/mavelo-api/auth/sms/send")
        return Reply::json(200, {{"ok", true}, {"devCode", QString::fromLatin1(smsCode)}});
    // Unknown auth paths are sorted out before the code is looked at, so they yield no reply
    // rather than a 401. Below this point only SMS login and registration remain.
    if (path != "/mavelo-api/auth/login/sms" && path != "/mavelo-api/auth/register")
        return std::nullopt;
    if (code != QLatin1String(smsCode))
        return failure(401, QStringLiteral("验证码错误或已过期"));
    const bool registering = path == "/mavelo-api/auth/register";
    if (registering && password.size() < 6)
        return failure(400, QStringLiteral("密码至少 6 位"));
    // operator[] creates the entry for a phone not seen before, so SMS login doubles as sign-up,
    // while a known phone keeps its points and ledger. All refusals come earlier, so a failed
    // attempt leaves no empty account behind.
    Account &account = m_accounts[phone];
    account.phone = phone;
    if (registering)
        account.password = password;
    return signIn(account);
}

std::optional<Reply> FakeService::answerSignedIn(const Request &request, Account &account)
{
    const QByteArray path = request.path;
    const QJsonObject body = request.json();
    if (path == "/mavelo-api/me")
        return Reply::json(200, {{"user", userJson(account)}});
    if (path == "/mavelo-api/ai/image")
        return image(body, account);
    if (path == "/mavelo-api/ai/text")
        return text(body.value(QLatin1String("prompt")).toString(), account);
    if (path == "/mavelo-api/collect/product-link")
        return product(body.value(QLatin1String("url")).toString());
    if (path == "/mavelo-api/ai/video") {
        // A missing first frame is reported with status 200 and a message but no taskId, so a
        // client has to look for the id and not just at the status. The test precedes charge(), so
        // this case costs nothing.
        if (!body.value(QLatin1String("image")).toString().startsWith(QLatin1String("data:")))
            return Reply::json(200, {{"message", QStringLiteral("缺少首帧图片")}});
        if (!charge(account, FeatureCosts::of(FeatureCosts::Feature::Video), {}))
            return pointsRefused();
        const QString taskId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The task remembers its owner's phone for the status check and its prompt for the colour
        // of the clip, which is made only when the file is fetched.
        m_videos.insert(taskId, {account.phone, body.value(QLatin1String("prompt")).toString(), 0});
        return Reply::json(200,
                           {{"taskId", taskId}, {"reqKey", "standin_i2v"}, {"generationId", "gen-" + taskId.left(8)}});
    }
    if (path == "/mavelo-api/ai/video/status") {
        const QString taskId = body.value(QLatin1String("taskId")).toString();
        auto video = m_videos.find(taskId);
        // Another account's task gives the same 404 as one that does not exist.
        if (video == m_videos.end() || video->phone != account.phone)
            return failure(404, QStringLiteral("视频任务不存在"));
        // The counter is raised before the comparison: the first poll makes it 1 and reports
        // running, the second makes it 2 and reports success, as do later ones.
        if (++video->polls < 2)
            return Reply::json(200, {{"status", "running"}, {"message", ""}});
        return Reply::json(200,
                           {{"status", "succeeded"},
                            {"videoUrl", m_service->url(QStringLiteral("/files/video/%1.avi").arg(taskId))},
                            {"message", ""}});
    }
    if (path == "/mavelo-api/billing/summary") {
        QJsonArray orders;
        // The ids are held in order of creation, so walking them backwards lists the newest order
        // first. The ledger needs no such step, because its entries are prepended.
        for (auto id = m_orderIds.crbegin(); id != m_orderIds.crend(); ++id) {
            if (m_orders.value(*id).phone == account.phone)
                orders.append(m_orders.value(*id).order);
        }
        return Reply::json(200, {{"orders", orders}, {"ledger", account.ledger}});
    }
    if (path == "/mavelo-api/orders" || path.startsWith("/mavelo-api/orders/"))
        return answerOrder(request, account);
    return std::nullopt;
}

// Creates an order, or acts on an existing one through its id and action. A pending order is paid
// by polling alone: successive status requests report NOTPAY, USERPAYING and then SUCCESS, and the
// third one also credits the points.
std::optional<Reply> FakeService::answerOrder(const Request &request, Account &account)
{
    const QJsonObject body = request.json();
    if (request.path == "/mavelo-api/orders") {
        const QString type = body.value(QLatin1String("type")).toString();
        const QString key = body.value(QLatin1String("itemKey")).toString();
        // Type and key must both match, so a plan key sent with the type "package" is refused.
        // Price and points are then taken from the catalogue entry, not from the request.
        const auto item = std::find_if(std::begin(catalogue), std::end(catalogue), [&](const CatalogueItem &entry) {
            return type == QLatin1String(entry.type) && key == QLatin1String(entry.key);
        });
        if (item == std::end(catalogue))
            return failure(400, QStringLiteral("未知的套餐或积分包"));
        if (body.value(QLatin1String("paymentProvider")).toString() != QLatin1String("wechat"))
            return failure(400, QStringLiteral("暂只支持微信支付"));
        Order order;
        order.phone = account.phone;
        order.points = item->points;
        // The tier is filled in for plans only; an empty one later marks the order as a point
        // pack.
        if (type == QLatin1String("tier"))
            order.tier = key;
        const QString id = QStringLiteral("SO%1").arg(m_nextOrder++);
        order.order = {{"id", id},
                       {"title", QString::fromUtf8(item->title)},
                       {"amount", item->amount},
                       {"status", "pending"},
                       {"createdAt", now()},
                       {"type", type},
                       {"itemKey", key}};
        m_orders.insert(id, order);
        // The map finds an order by id, while this list keeps the sequence that the billing
        // summary relies on. Both must be filled for an order to be payable and listed.
        m_orderIds.append(id);
        return Reply::json(200, {{"order", order.order}, {"payment", paymentJson(order, "NOTPAY")}});
    }

    // /mavelo-api/orders/<id>/<action>
    const QByteArray rest = request.path.mid(int(qstrlen("/mavelo-api/orders/")));
    // The last slash separates the action from the id: "SO7/pay" gives the id SO7 and the action
    // "pay". Without a slash the action stays empty and matches none of the branches below.
    const qsizetype slash = rest.lastIndexOf('/');
    const QString id = QUrl::fromPercentEncoding(rest.left(slash));
    const QByteArray action = slash < 0 ? QByteArray() : rest.mid(slash + 1);
    auto order = m_orders.find(id);
    // An order of another account is answered like a missing one. This check covers all the
    // actions below.
    if (order == m_orders.end() || order->phone != account.phone)
        return failure(404, QStringLiteral("订单不存在"));
    const QString status = order->order.value(QLatin1String("status")).toString();

    if (action == "status" && request.method == "GET") {
        // A settled order is answered before the counter and the credit, so polling on after
        // payment does not add the points again. Any settled status other than paid is shown as
        // CLOSED.
        if (status != QLatin1String("pending"))
            return Reply::json(
                200,
                {{"order", order->order},
                 {"payment", paymentJson(*order, status == QLatin1String("paid") ? "SUCCESS" : "CLOSED")}});
        ++order->polls;
        if (order->polls < 2)
            return Reply::json(200, {{"order", order->order}, {"payment", paymentJson(*order, "NOTPAY")}});
        if (order->polls < 3)
            return Reply::json(200, {{"order", order->order}, {"payment", paymentJson(*order, "USERPAYING")}});
        // From here on the order no longer counts as pending, which is what makes the credit below
        // happen once.
        order->order.insert(QLatin1String("status"), QStringLiteral("paid"));
        order->order.insert(QLatin1String("paidAt"), now());
        // A plan restarts the quota but keeps the points that are left: buying the 190-point plan
        // with 50 points remaining gives quota 190, used 0 and, after credit(), 240 points. A
        // point pack leaves tier, quota and used as they are.
        if (!order->tier.isEmpty()) {
            account.tier = order->tier;
            account.quota = order->points;
            account.used = 0;
        }
        credit(account, order->points,
               order->tier.isEmpty() ? QStringLiteral("购买积分包") : QStringLiteral("开通套餐"),
               order->order.value(QLatin1String("title")).toString());
        return Reply::json(200, {{"order", order->order}, {"payment", paymentJson(*order, "SUCCESS")}});
    }
    if (action == "pay" && request.method == "POST") {
        if (status != QLatin1String("pending"))
            return failure(409, QStringLiteral("订单当前状态不可支付"));
        // Paying again restarts the simulated payment, so three more status polls are needed, even
        // if the order had already reached USERPAYING.
        order->polls = 0;
        return Reply::json(200, {{"order", order->order}, {"payment", paymentJson(*order, "NOTPAY")}});
    }
    if (action == "cancel" && request.method == "POST") {
        // Only a pending order changes. Cancelling a paid or already cancelled one still answers
        // 200, with the order as it stands, so the client must read the status in the reply.
        if (status == QLatin1String("pending"))
            order->order.insert(QLatin1String("status"), QStringLiteral("cancelled"));
        return Reply::json(200, {{"order", order->order}});
    }
    return std::nullopt;
}

std::optional<Reply> FakeService::answerFile(const QByteArray &path)
{
    // /files/<kind>/<name>.<ext>
    const QList<QByteArray> parts = path.split('/');
    // The leading slash yields an empty first part, so /files/video/x.avi splits into four: "",
    // "files", "video" and "x.avi". Deeper or shorter paths are not served.
    if (parts.size() != 4)
        return std::nullopt;
    const QString kind = QString::fromUtf8(parts.at(2));
    // Everything from the first dot on is dropped, so a name that itself contains a dot is cut
    // short.
    const QString name = QUrl::fromPercentEncoding(parts.at(3)).section(u'.', 0, 0);
    if (kind == QLatin1String("video")) {
        // value() returns a default entry for an unknown name and adds nothing to the map. The
        // source clips named by product() depend on this: they have no task, yet still get a clip.
        const Video video = m_videos.value(name);
        return Reply::file(
            FakeMedia::clip(FakeMedia::colourFor(video.prompt), {QStringLiteral("带货视频"), name.left(8)}),
            "video/x-msvideo");
    }
    if (kind == QLatin1String("download")) {
        // What /client/update names: a note in place of a package.
        const QString text = QStringLiteral("映岚AI %1（%2）\n这是演示服务提供的下载，不是安装包。\n")
                                 .arg(m_latestVersion, m_latestBuild);
        return Reply::file(text.toUtf8(), "text/plain; charset=utf-8");
    }
    if (kind == QLatin1String("photo") || kind == QLatin1String("sku") || kind == QLatin1String("detail")) {
        // Detail pictures are upright, 3:4, and the others square. The colour comes from the name,
        // so the same address shows the same picture each time.
        const QSize size = kind == QLatin1String("detail") ? QSize(600, 800) : QSize(800, 800);
        return Reply::file(FakeMedia::card(size, FakeMedia::colourFor(name), {kind, name}), "image/png");
    }
    return std::nullopt;
}

// Compares versions number by number, so 1.9 is older than 1.10, and looks at the build only when
// the versions are equal. With both at 1.2.0, client build 5 against latest build 7 means an
// update. A missing or non-numeric build reads as 0.
FakeService::Reply FakeService::update(const Request &request) const
{
    const QVersionNumber client = QVersionNumber::fromString(request.queryItem(QStringLiteral("version")));
    const QVersionNumber latest = QVersionNumber::fromString(m_latestVersion);
    const int order = QVersionNumber::compare(client, latest);
    const bool available = order < 0
        || (order == 0 && request.queryItem(QStringLiteral("build")).toLongLong() < m_latestBuild.toLongLong());
    return Reply::json(
        200,
        {{"updateAvailable", available},
         {"latestVersion", m_latestVersion},
         {"latestBuild", m_latestBuild},
         {"notes", QStringLiteral("· 演示服务的更新说明\n· 主图生成更快")},
         {"required", m_updateRequired},
         {"downloadUrl", m_service->url(QStringLiteral("/files/download/mavelo-ai-%1.txt").arg(m_latestVersion))}});
}

// The common answer when charge() returns false; the account is unchanged at that point.
FakeService::Reply FakeService::pointsRefused()
{
    return failure(402, QStringLiteral("积分不足，请先充值"));
}

// Each call adds a new token and leaves earlier ones in place, so an account can be signed in
// several times at once. The session stores the phone, not the account, and bearer() looks the
// account up again on each request.
FakeService::Reply FakeService::signIn(Account &account)
{
    const QString token = QStringLiteral("standin-") + QUuid::createUuid().toString(QUuid::Id128);
    m_sessions.insert(token, account.phone);
    const QString expiresAt = QDateTime::currentDateTimeUtc().addDays(30).toString(Qt::ISODate);
    return Reply::json(200, {{"token", token}, {"expiresAt", expiresAt}, {"user", userJson(account)}});
}

FakeService::Reply FakeService::image(const QJsonObject &payload, Account &account)
{
    const QString prompt = payload.value(QLatin1String("prompt")).toString();
    if (prompt.trimmed().isEmpty())
        return failure(400, QStringLiteral("缺少提示词"));
    const QString outputType = payload.value(QLatin1String("outputType")).toString();
    // The charge comes after the prompt check and before any drawing, so an empty prompt costs
    // nothing and a refused charge produces no picture.
    if (!charge(account, imageCost(outputType), payload.value(QLatin1String("productName")).toString()))
        return pointsRefused();
    const QStringList lines{
        QString::fromUtf8(imageKind(outputType)),
        QStringLiteral("%1 / %2")
            .arg(payload.value(QLatin1String("batchIndex")).toInt(1))
            .arg(payload.value(QLatin1String("batchTotal")).toInt(1)),
        payload.value(QLatin1String("productName")).toString(),
        prompt.section(u'\n', 0, 0).left(40),
    };
    const QByteArray png = FakeMedia::card(FakeMedia::sizeForRatio(payload.value(QLatin1String("ratio")).toString()),
                                           FakeMedia::colourFor(prompt), lines);
    return Reply::json(200,
                       {{"dataUrl", QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64())},
                        {"points", account.points}});
}

FakeService::Reply FakeService::text(const QString &prompt, Account &account)
{
    if (prompt.trimmed().isEmpty())
        return failure(400, QStringLiteral("缺少提示词"));
    // The reply template the prompt holds ("{…}"), if any.
    QJsonObject shape;
    // Taking the first opening and the last closing brace keeps nested objects whole, and text
    // around the template does no harm. Braces elsewhere in the prompt widen the span; if it then
    // fails to parse, shape stays empty.
    const qsizetype open = prompt.indexOf(u'{');
    const qsizetype close = prompt.lastIndexOf(u'}');
    if (open >= 0 && close > open)
        shape = QJsonDocument::fromJson(prompt.mid(open, close - open + 1).toUtf8()).object();
    // The template has to be parsed before this line, because the price depends on its keys.
    if (!charge(account, textCost(shape), {}))
        return pointsRefused();
    if (!shape.isEmpty()) {
        // The filled object is sent as compact JSON inside the "text" string, so the client has to
        // parse it a second time. A template {"title":"标题"} comes back as {"title":"演示 · 标题"}.
        const QJsonValue filled = fillTemplate(shape, QStringLiteral("演示"));
        return Reply::json(
            200, {{"text", QString::fromUtf8(QJsonDocument(filled.toObject()).toJson(QJsonDocument::Compact))}});
    }
    return Reply::json(200, {{"text", QStringLiteral("「演示文案：%1」").arg(prompt.section(u'\n', 0, 0).left(30))}});
}

// Builds the product from the link text alone; the page is not fetched and no points are charged.
// The same link therefore gives the same offer id and the same picture addresses.
FakeService::Reply FakeService::product(const QString &url)
{
    const QUrl link(url.trimmed());
    if (!link.isValid() || (link.scheme() != QLatin1String("http") && link.scheme() != QLatin1String("https")))
        return failure(400, QStringLiteral("请粘贴 1688 / 淘宝 / 天猫商品链接"));
    QString offer;
    // Digits from path and query run together in order: /item.htm with id=678 gives "678", while
    // /offer/61.html with id=2 gives "612". At most the last 12 are kept.
    for (QChar c : link.path() + link.query())
        if (c.isDigit())
            offer += c;
    if (offer.isEmpty())
        offer = QStringLiteral("1001");
    offer = offer.right(12);

    // Forms addresses that answerFile() can serve: file("sku", 2) for offer 678 ends in
    // /files/sku/678-2.png. The first arg() call leaves %3 open for the number.
    const auto file = [this, &offer](const char *kind, int n) {
        return m_service->url(QStringLiteral("/files/%1/%2-%3.png").arg(QLatin1String(kind), offer).arg(n));
    };
    const QString host = link.host();
    // Any host without "tmall" or "taobao" in it is reported as 1688; it is not rejected.
    const QString platform = host.contains(QLatin1String("tmall")) ? QStringLiteral("天猫")
        : host.contains(QLatin1String("taobao"))                   ? QStringLiteral("淘宝")
                                                                   : QStringLiteral("1688");
    QJsonArray skuList;
    QJsonArray skuImages;
    const char *colours[] = {"米白", "浅蓝", "墨绿"};
    // Both lists use the same picture for the same position, and the prices rise as 39.9, 49.9 and
    // 59.9.
    for (int i = 0; i < 3; ++i) {
        skuImages.append(file("sku", i + 1));
        skuList.append(QJsonObject{
            {"image", file("sku", i + 1)}, {"name", QString::fromUtf8(colours[i])}, {"price", 39.9 + 10 * i}});
    }
    // Here "points" holds selling points as texts, unlike the numeric balance under the same key
    // in userJson() and image().
    QJsonObject product{
        {"offerId", offer},
        {"title", QStringLiteral("【演示】夏季宽檐防晒草帽 %1 遮阳可折叠").arg(offer)},
        {"description", QStringLiteral("透气麦秆编织，宽檐遮阳，可折叠收纳，适合海边度假与日常出行。")},
        {"platform", platform},
        {"imageUrl", file("photo", 1)},
        {"images", QJsonArray{file("photo", 1), file("photo", 2), file("photo", 3)}},
        {"detailImages", QJsonArray{file("detail", 1), file("detail", 2)}},
        {"skuImages", skuImages},
        {"skuList", skuList},
        {"points",
         QJsonArray{QStringLiteral("材质：天然麦秆"), QStringLiteral("帽檐：12 cm"), QStringLiteral("可折叠收纳")}},
        {"brief",
         QJsonObject{{"category", "accessories"},
                     {"copy",
                      QJsonObject{{"title", QStringLiteral("宽檐防晒草帽")},
                                  {"subtitle", QStringLiteral("透气遮阳 · 可折叠")},
                                  {"points",
                                   QJsonArray{QStringLiteral("材质：天然麦秆"), QStringLiteral("宽檐遮阳"),
                                              QStringLiteral("折叠不变形")}}}}}},
    };
    // The key is left out altogether when source videos are off, rather than sent empty.
    if (m_sourceVideos)
        product.insert(QStringLiteral("sourceVideo"),
                       m_service->url(QStringLiteral("/files/video/source-%1.avi").arg(offer)));
    return Reply::json(200, {{"product", product}});
}

// Takes the whole cost or nothing. A balance equal to the cost is enough and ends at 0. Points
// fall and used rises by the same amount, so their sum stays the same across charges.
bool FakeService::charge(Account &account, const FeatureCosts::Cost &cost, const QString &note)
{
    if (account.points < cost.points)
        return false;
    account.points -= cost.points;
    account.used += cost.points;
    // The entry is built after the subtraction, because its balance must be the new one. The
    // change is negative here and positive in credit(), and prepending keeps the newest entry on
    // top.
    account.ledger.prepend(QJsonObject{{"createdAt", now()},
                                       {"type", QString::fromUtf16(cost.name)},
                                       {"note", note},
                                       {"change", -cost.points},
                                       {"balance", account.points}});
    return true;
}

// Raises the balance only; quota and used are left to the caller, which resets them beforehand
// when a plan is bought.
void FakeService::credit(Account &account, qint64 points, const QString &type, const QString &note)
{
    account.points += points;
    account.ledger.prepend(QJsonObject{
        {"createdAt", now()}, {"type", type}, {"note", note}, {"change", points}, {"balance", account.points}});
}

FakeService::Account *FakeService::bearer(const Request &request)
{
    const QByteArray authorization = request.header("authorization");
    if (!authorization.startsWith("Bearer "))
        return nullptr;
    // "Bearer " is seven characters long, so the rest is the token exactly as signIn() issued it.
    // The prefix is matched with its case and single space.
    const auto phone = m_sessions.constFind(QString::fromUtf8(authorization.mid(7)));
    if (phone == m_sessions.cend())
        return nullptr;
    auto account = m_accounts.find(*phone);
    // The pointer leads into m_accounts itself, so what a handler changes is kept. It is meant for
    // the current request, not for storing.
    return account == m_accounts.end() ? nullptr : &*account;
}

// The account as the client sees it after signing in and from /me; password and ledger are left
// out.
QJsonObject FakeService::userJson(const Account &account) const
{
    return {{"phone", account.phone},
            {"points", account.points},
            {"quota", account.quota},
            {"used", account.used},
            {"tier", account.tier}};
}

// The trade state is passed in because it moves separately from the order status: NOTPAY and
// USERPAYING both go with a pending order. The id is read from the order's JSON, so that has to be
// filled in before this call.
QJsonObject FakeService::paymentJson(const Order &order, const QString &tradeState) const
{
    const QString id = order.order.value(QLatin1String("id")).toString();
    return {{"provider", "wechat"},
            {"qrText", QStringLiteral("weixin://wxpay/bizpayurl?pr=standin-%1").arg(id)},
            {"tradeState", tradeState}};
}
