/*
 * Keeps the billing state: the account, orders and ledger loaded from the backend, beside tier,
 * package and cost tables fixed in code. loadAccount and loadOrders take a client from the session
 * and start a coroutine; its reply goes to applyAccount or applyOrders, where the strict JSON
 * readers at the top turn each member into a value or nothing. Setters then tell listeners what
 * changed. exportOrders saves the lists in memory as a JSON file and asks the backend for nothing,
 * so it holds only what was loaded before.
 */
#include "billing/BillingModel.h"
#include "billing/FeatureCosts.h"

#include "core/AtomicFile.h"
#include "core/Clock.h"
#include "core/DesktopServices.h"
#include "core/FileDialogs.h"
#include "core/TextRules.h"
#include "service/Outcome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QVariant>

#include <cmath>

namespace {

// A JSON number as a whole number, truncated toward zero. Texts, objects,
// arrays, null and numbers outside the 64-bit range are no number.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const QVariant number = value.toVariant();
    if (number.typeId() == QMetaType::LongLong)
        return number.toLongLong();
    const double real = number.toDouble();
    // [-2^63, 2^63): both bounds are exact doubles.
    if (!std::isfinite(real) || real < -9223372036854775808.0 || real >= 9223372036854775808.0)
        return std::nullopt;
    // 2.9 gives 2 and -2.9 gives -2. The range test must come first, as converting a double
    // outside the range of qint64 is undefined.
    return qint64(std::trunc(real));
}

// Returns nothing for a missing member or another type, but an empty text for an empty one, so
// that a caller's value_or puts in its default only where no text was sent.
std::optional<QString> text(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// The first of `keys` whose value is a text.
std::optional<QString> firstText(const QJsonObject &object, std::initializer_list<QLatin1StringView> keys)
{
    for (QLatin1StringView key : keys) {
        // The order of the keys is their priority, and an empty text counts as found: with an
        // empty "type" and a filled "reason" the result is empty.
        if (auto found = text(object, key))
            return found;
    }
    return std::nullopt;
}

// The first of `keys` whose value is a number.
std::optional<qint64> firstNumber(const QJsonObject &object, std::initializer_list<QLatin1StringView> keys)
{
    for (QLatin1StringView key : keys) {
        // A value of the wrong type is passed over: with "change" sent as the text "5" and "delta"
        // as -10, the result is -10.
        if (auto found = wholeNumber(object.value(key)))
            return found;
    }
    return std::nullopt;
}

// An array whose elements are all objects; nothing otherwise.
std::optional<QJsonArray> arrayOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        // One element of another type rejects the whole array, so callers keep their old list
        // instead of a partial one. An empty array passes and empties the list.
        if (!element.isObject())
            return std::nullopt;
    }
    return array;
}

// Fixed-width ASCII digits at `at`; nothing when any is not a digit.
std::optional<int> digits(QStringView text, qsizetype at, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        // QStringView::at needs a position inside the text; the caller's length test ensures that.
        const QChar c = text.at(at + i);
        // Compared by code rather than with QChar::isDigit, which also accepts the digits of other
        // scripts.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// "YYYY-MM-DDTHH:MM:SS" followed by "Z" or "+HH:MM"/"-HH:MM", nothing else:
// no fractional seconds, no space for the T, no missing zone.
std::optional<QDateTime> parseInternetDateTime(QStringView text)
{
    // These two lengths keep the fixed positions read below inside the text: 20 characters with Z,
    // 25 with a numeric offset.
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    const auto at = [&](qsizetype i, char16_t c) { return text.at(i) == QChar(c); };
    if (!at(4, u'-') || !at(7, u'-') || !at(10, u'T') || !at(13, u':') || !at(16, u':'))
        return std::nullopt;
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    int offset = 0;
    if (text.size() == 20) {
        if (!at(19, u'Z'))
            return std::nullopt;
    } else {
        if ((!at(19, u'+') && !at(19, u'-')) || !at(22, u':'))
            return std::nullopt;
        const auto offsetHours = digits(text, 20, 2);
        const auto offsetMinutes = digits(text, 23, 2);
        if (!offsetHours || !offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        // Seconds east of UTC: +08:30 gives 8 × 3600 + 30 × 60 = 30600, and -08:30 gives -30600.
        offset = (*offsetHours * 3600 + *offsetMinutes * 60) * (at(19, u'-') ? -1 : 1);
    }
    // QDate refuses days that the month lacks, such as 30 February. The test below refuses a leap
    // second, :60, as well.
    const QDate date(*year, *month, *day);
    if (!date.isValid() || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    return QDateTime(date, QTime(*hour, *minute, *second), Qt::OffsetFromUTC, offset);
}

// The keys and names here also stand in tierNameFor, and the first text of each tier's list
// repeats its 190, 590 or 990, so a change to one must be made in the other places too.
QList<BillingTier> tierTable()
{
    return {
        {QStringLiteral("starter"),
         QStringLiteral("入门版"),
         19,
         190,
         false,
         {QStringLiteral("每月 190 积分 ≈ 19 张主图"), QStringLiteral("标准队列")}},
        {QStringLiteral("pro"),
         QStringLiteral("专业版"),
         59,
         590,
         true,
         {QStringLiteral("每月 590 积分 ≈ 59 张主图"), QStringLiteral("2 并发 · 优先队列"),
          QStringLiteral("批量导入选品表")}},
        {QStringLiteral("business"),
         QStringLiteral("企业版"),
         99,
         990,
         false,
         {QStringLiteral("每月 990 积分 ≈ 99 张主图"), QStringLiteral("3 并发 · 团队铺货"),
          QStringLiteral("专属客服与配置")}},
    };
}

QList<BillingPackage> packageTable()
{
    return {
        {QStringLiteral("pkg-100"), QStringLiteral("100 积分 · 约 10 张主图"), 100, 12},
        {QStringLiteral("pkg-600"), QStringLiteral("300 积分 · 约 30 张主图"), 300, 35},
        {QStringLiteral("pkg-2000"), QStringLiteral("990 积分 · 约 99 张主图"), 990, 110},
    };
}

// Copies FeatureCosts::table, so a cost is changed there and not here.
QList<BillingCost> costTable()
{
    QList<BillingCost> costs;
    for (const FeatureCosts::Cost &cost : FeatureCosts::table)
        costs.append({QString::fromUtf16(cost.name), cost.points});
    return costs;
}

} // namespace

// Without a session the tables are still filled, but loadAccount and loadOrders do nothing.
BillingModel::BillingModel(QObject *parent) : BillingModel(nullptr, parent) { }

BillingModel::BillingModel(SignedInSession *session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_tiers(tierTable())
    , m_packages(packageTable())
    , m_costs(costTable())
{
}

// Every running task holds only a QPointer to the model: once it is gone,
// the countdown, the polling and the delayed close end at their next step and
// no reply writes anything.
BillingModel::~BillingModel() = default;

// ---- Fields ---------------------------------------------------------------

#define BILLING_SETTER(Name, Type, member, signal)                                                                     \
    void BillingModel::Name(Type value)                                                                                \
    {                                                                                                                  \
        if (member != value) {                                                                                         \
            member = value;                                                                                            \
            emit signal();                                                                                             \
        }                                                                                                              \
    }

// These setters write the member before they emit, so a slot reads the new value. An equal value
// emits nothing, so a refresh that brings the same account does not wake the listeners.
BILLING_SETTER(setUserPoints, qint64, m_userPoints, userPointsChanged)
BILLING_SETTER(setTierKey, const QString &, m_tierKey, tierKeyChanged)
BILLING_SETTER(setTierName, const QString &, m_tierName, tierNameChanged)
BILLING_SETTER(setUsedThisMonth, qint64, m_usedThisMonth, usedThisMonthChanged)
BILLING_SETTER(setQuota, qint64, m_quota, quotaChanged)
BILLING_SETTER(setToast, const QString &, m_toast, toastChanged)
BILLING_SETTER(setPayOpen, bool, m_payOpen, payOpenChanged)
BILLING_SETTER(setPayTitle, const QString &, m_payTitle, payTitleChanged)
BILLING_SETTER(setPayAmount, qint64, m_payAmount, payAmountChanged)
BILLING_SETTER(setPayGive, qint64, m_payGive, payGiveChanged)
BILLING_SETTER(setPayStatus, const QString &, m_payStatus, payStatusChanged)
BILLING_SETTER(setPaid, bool, m_paid, paidChanged)
BILLING_SETTER(setCountdown, int, m_countdown, countdownChanged)
BILLING_SETTER(setBusy, bool, m_busy, busyChanged)

#undef BILLING_SETTER

void BillingModel::setQrImage(const QImage &value)
{
    // Two images are never taken as the same sheet's: each opening redraws.
    if (value.isNull() && m_qrImage.isNull())
        return;
    m_qrImage = value;
    emit qrImageChanged();
}

// ---- Account and history ------------------------------------------------

QString BillingModel::tierNameFor(const QString &key)
{
    if (key == QLatin1String("starter"))
        return QStringLiteral("入门版");
    if (key == QLatin1String("pro"))
        return QStringLiteral("专业版");
    if (key == QLatin1String("business"))
        return QStringLiteral("企业版");
    // An unknown or empty key gets this general word, so the name is never empty.
    return QStringLiteral("会员");
}

// A status without a label is returned as it came, so a new one from the backend stays readable.
// "unpaid" and "created", which isPayableStatus accepts, also come back unchanged.
QString BillingModel::statusLabel(const QString &status)
{
    if (status == QLatin1String("pending"))
        return QStringLiteral("待支付");
    if (status == QLatin1String("paid"))
        return QStringLiteral("已支付");
    if (status == QLatin1String("cancelled") || status == QLatin1String("canceled"))
        return QStringLiteral("已取消");
    if (status == QLatin1String("expired"))
        return QStringLiteral("已过期");
    return status;
}

// Compares exact lower-case words. A missing status, which orderFromJson reads as an empty text,
// is not payable.
bool BillingModel::isPayableStatus(const QString &status)
{
    return status == QLatin1String("pending") || status == QLatin1String("unpaid")
        || status == QLatin1String("created");
}

// A time with a zone is turned into the computer's local time: 2024-03-01T20:05:00Z reads 03-02
// 04:05 at UTC+8. A text that parseInternetDateTime refuses goes to leftGraphemes with a limit of
// 16 instead of being dropped.
QString BillingModel::fmtTime(const QString &text)
{
    if (text.isEmpty())
        return {};
    if (const auto moment = parseInternetDateTime(text))
        return moment->toLocalTime().toString(QStringLiteral("MM-dd HH:mm"));
    return TextRules::leftGraphemes(text, 16);
}

// An id may arrive as a text or a number and becomes a text either way; null, a missing member or
// another type gives an empty one.
QString BillingModel::orderIdText(const QJsonValue &id)
{
    if (id.isString())
        return id.toString();
    if (!id.isDouble())
        return {};
    // Integers read exactly; any other number as its plain decimal text.
    const QVariant exact = id.toVariant();
    if (exact.typeId() == QMetaType::LongLong)
        return QString::number(exact.toLongLong());
    const double number = id.toDouble();
    return std::isfinite(number) ? TextRules::numberText(number) : QString();
}

// A missing or mistyped member gets a default and does not reject the order: a general title, an
// empty status and time, an amount of 0. The raw status is passed on beside its label, since the
// label cannot be turned back into it.
BillingOrder BillingModel::orderFromJson(const QJsonObject &object)
{
    const QString status = text(object, QLatin1StringView("status")).value_or(QString());
    const QString id = orderIdText(object.value(QLatin1StringView("id")));
    const QString time = fmtTime(
        firstText(object, {QLatin1StringView("created_at"), QLatin1StringView("createdAt")}).value_or(QString()));
    return BillingOrder(id, text(object, QLatin1StringView("title")).value_or(QStringLiteral("订单")), status,
                        statusLabel(status), time, wholeNumber(object.value(QLatin1StringView("amount"))).value_or(0),
                        isPayableStatus(status));
}

// Reads each member under several names, the first usable one winning. A change or balance of 0
// can therefore also mean that no number was sent.
LedgerEntry BillingModel::ledgerEntryFromJson(const QJsonObject &object)
{
    const QString time = fmtTime(
        firstText(object, {QLatin1StringView("created_at"), QLatin1StringView("createdAt"), QLatin1StringView("time")})
            .value_or(QString()));
    return LedgerEntry(
        time,
        firstText(object, {QLatin1StringView("type"), QLatin1StringView("reason")}).value_or(QStringLiteral("变动")),
        firstText(object, {QLatin1StringView("note"), QLatin1StringView("desc")}).value_or(QString()),
        firstNumber(object, {QLatin1StringView("change"), QLatin1StringView("delta"), QLatin1StringView("points")})
            .value_or(0),
        firstNumber(
            object,
            {QLatin1StringView("balance"), QLatin1StringView("balanceAfter"), QLatin1StringView("balance_after")})
            .value_or(0));
}

// Gives nothing when the model has no session or the session has no client; the loaders then send
// no request.
std::optional<BackendClient> BillingModel::sessionClient() const
{
    return m_session ? m_session->client() : std::nullopt;
}

void BillingModel::loadAccount()
{
    // The task is not awaited: a QCoro task starts at once and runs to its end without its caller.
    if (const auto client = sessionClient())
        fetchAccount(this, *client);
}

void BillingModel::loadOrders()
{
    if (const auto client = sessionClient())
        fetchOrders(this, *client);
}

// Both parameters are held by value in the coroutine's frame, because loadAccount and its local
// client are gone by the time the reply arrives.
QCoro::Task<> BillingModel::fetchAccount(QPointer<BillingModel> model, BackendClient client)
{
    // A background refresh: a failure changes nothing and shows nothing.
    const Outcome<QJsonObject> reply = co_await settle(client.me());
    // The model can be deleted while the request is out, so the pointer is tested after the wait,
    // just before its use.
    if (model && reply.value)
        model->applyAccount(*reply.value);
}

// Members are treated differently when missing or mistyped: points and tier keep their old values,
// while used and quota fall back to 0. A reply without a user object changes nothing.
void BillingModel::applyAccount(const QJsonObject &reply)
{
    const QJsonValue userValue = reply.value(QLatin1StringView("user"));
    if (!userValue.isObject())
        return;
    const QJsonObject user = userValue.toObject();
    if (const auto points = wholeNumber(user.value(QLatin1StringView("points"))))
        setUserPoints(*points);
    setUsedThisMonth(wholeNumber(user.value(QLatin1StringView("used"))).value_or(0));
    setQuota(wholeNumber(user.value(QLatin1StringView("quota"))).value_or(0));
    if (const auto tier = text(user, QLatin1StringView("tier")))
        setTierKey(*tier);
    // Must follow setTierKey, since the name is derived from the stored key. It is set again even
    // when the reply carried no tier.
    setTierName(tierNameFor(m_tierKey));
}

QCoro::Task<> BillingModel::fetchOrders(QPointer<BillingModel> model, BackendClient client)
{
    // As with the account, a failed request leaves the lists as they are.
    const Outcome<QJsonObject> reply = co_await settle(client.billingSummary());
    if (model && reply.value)
        model->applyOrders(*reply.value);
}

// The orders decide: without a valid orders array the ledger is not read either. With valid orders
// and an unusable ledger, the orders are replaced and the old ledger stays.
void BillingModel::applyOrders(const QJsonObject &reply)
{
    const auto orders = arrayOfObjects(reply.value(QLatin1StringView("orders")));
    if (!orders)
        return;
    QList<BillingOrder> loaded;
    // The cap keeps the first maxOrders elements in the reply's order and drops the rest.
    for (qsizetype i = 0; i < orders->size() && i < maxOrders; ++i)
        loaded.append(orderFromJson(orders->at(i).toObject()));
    // The list is built completely before it is stored, so listeners see the old one or the new
    // one, never a half-filled one.
    m_orders = loaded;
    emit ordersChanged();

    if (const auto ledger = arrayOfObjects(reply.value(QLatin1StringView("ledger")))) {
        QList<LedgerEntry> entries;
        for (qsizetype i = 0; i < ledger->size() && i < maxLedger; ++i)
            entries.append(ledgerEntryFromJson(ledger->at(i).toObject()));
        m_ledger = entries;
        emit ledgerChanged();
    }
}

// ---- Export ---------------------------------------------------------------

QByteArray BillingModel::exportDocument() const
{
    // The export takes the stored values, so times stand as fmtTime wrote them: a parsed one has
    // neither year nor zone. The order's id is left out.
    QJsonArray orders;
    for (const BillingOrder &order : m_orders) {
        orders.append(QJsonObject{{QStringLiteral("title"), order.title},
                                  {QStringLiteral("amount"), order.amount},
                                  {QStringLiteral("status"), order.status},
                                  {QStringLiteral("time"), order.time}});
    }
    QJsonArray ledger;
    for (const LedgerEntry &entry : m_ledger) {
        ledger.append(QJsonObject{{QStringLiteral("time"), entry.time},
                                  {QStringLiteral("type"), entry.type},
                                  {QStringLiteral("change"), entry.change},
                                  {QStringLiteral("balance"), entry.balance},
                                  {QStringLiteral("note"), entry.note}});
    }
    // The Z in the time format is literal text, so the moment must be converted to UTC before it
    // is formatted.
    const QJsonObject document{
        {QStringLiteral("exportedAt"), Clock::now().toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"))},
        {QStringLiteral("points"), m_userPoints},
        {QStringLiteral("tier"), m_tierKey},
        {QStringLiteral("orders"), orders},
        {QStringLiteral("ledger"), ledger},
    };
    // Objects keep their keys sorted. A "/" can only stand inside a text in
    // JSON, so escaping every one keeps the document's meaning.
    QByteArray bytes = QJsonDocument(document).toJson(QJsonDocument::Indented);
    // The text 1/2 is written as 1\/2, which a JSON reader turns back into 1/2.
    bytes.replace("/", "\\/");
    return bytes;
}

void BillingModel::exportOrders()
{
    // Built before the dialog opens, so a reply applied while it is open does not change what is
    // saved.
    const QByteArray bytes = exportDocument();
    FileDialogs::SaveRequest request;
    request.title = QStringLiteral("导出订单流水");
    request.suggestedName = QStringLiteral("映岚订单流水.json");
    request.nameFilter = QStringLiteral("JSON (*.json)");
    request.suffix = QStringLiteral("json");
    const std::optional<QString> path = FileDialogs::current().saveFile(request);
    // A cancelled dialog ends the export without a toast, as nothing was written and nothing
    // failed.
    if (!path || path->isEmpty())
        return;
    // One atomic write: the file is whole or, on failure, as it was.
    if (const std::optional<QString> failure = AtomicFile::write(*path, bytes)) {
        setToast(QStringLiteral("导出失败"));
        return;
    }
    // Set before revealFile, so that the callback's longer message replaces this one and not the
    // other way round.
    setToast(QStringLiteral("订单流水已导出"));
    // The callback can outlive this call and the model, so it holds its own copy of the path and a
    // guarded pointer that it tests first.
    DesktopServices::current().revealFile(*path, [self = QPointer<BillingModel>(this), path = *path] {
        if (!self)
            return;
        DesktopServices::current().copyText(path);
        self->setToast(QStringLiteral("订单流水已导出 · 无法打开文件管理器，路径已复制：") + path);
    });
}
