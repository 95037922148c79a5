// The payment flow of BillingModel: creating or reopening an order, the
// payment sheet with its QR code, the countdown, the status polling, the paid
// path and cancelling.
#include "billing/BillingModel.h"

#include "core/ClientLog.h"
#include "core/Clock.h"
#include "core/DesktopServices.h"
#include "billing/QRCode.h"
#include "service/Outcome.h"

#include <QJsonValue>

#include <algorithm>

namespace {

QJsonObject objectMember(const QJsonObject &reply, QLatin1StringView key)
{
    const QJsonValue value = reply.value(key);
    return value.isObject() ? value.toObject() : QJsonObject();
}

const QString waitingForScan = QStringLiteral("等待微信扫码支付");
const QString sessionRefused = QStringLiteral("登录已失效，请重新登录后查看支付结果");

} // namespace

QString BillingModel::countdownTextFor(int seconds)
{
    if (seconds < 1)
        return QStringLiteral("二维码可能已过期");
    return QStringLiteral("二维码 %1:%2 后过期").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void BillingModel::buyTier(const BillingTier &tier)
{
    createOrder(QStringLiteral("tier"), tier.key, tier.name + QStringLiteral(" 套餐"), tier.price, tier.monthlyPoints);
}

void BillingModel::buyPackage(const BillingPackage &pack)
{
    createOrder(QStringLiteral("package"), pack.id, pack.name, pack.price, pack.points);
}

void BillingModel::createOrder(const QString &type, const QString &itemKey, const QString &title, qint64 amount,
                               qint64 give)
{
    if (m_busy)
        return;
    const std::optional<BackendClient> client = sessionClient();
    if (!client) {
        setToast(QStringLiteral("请先登录卖家账号后再购买"));
        return;
    }
    setBusy(true);
    setToast(QStringLiteral("正在生成订单…"));
    requestPayment(this, *client, std::pair(type, itemKey), QString(), title, amount, give);
}

void BillingModel::reopenOrder(const BillingOrder &order)
{
    // An order without an id cannot be asked for again.
    if (!order.payable || order.id.isEmpty() || m_busy)
        return;
    const std::optional<BackendClient> client = sessionClient();
    if (!client)
        return;
    setBusy(true);
    setToast(QStringLiteral("获取支付二维码…"));
    requestPayment(this, *client, std::nullopt, order.id, order.title, order.amount, 0);
}

QCoro::Task<> BillingModel::requestPayment(QPointer<BillingModel> model, BackendClient client,
                                           std::optional<std::pair<QString, QString>> newOrder, QString orderId,
                                           QString title, qint64 amount, qint64 give)
{
    const QString failureText = newOrder ? QStringLiteral("创建订单失败") : QStringLiteral("获取支付二维码失败");
    QCoro::Task<QJsonObject> call =
        newOrder ? client.createOrder(newOrder->first, newOrder->second) : client.payOrder(orderId);
    const Outcome<QJsonObject> outcome = co_await settle(std::move(call));
    if (!model)
        co_return;
    model->setBusy(false);
    if (!outcome.value) {
        model->setToast(outcome.failureText(failureText));
        co_return;
    }
    const QJsonObject &reply = *outcome.value;
    // Only an order the service can be asked about, with a link to pay it,
    // opens the sheet: without an id nothing could tell the sheet it was paid,
    // without a link there is nothing to scan.
    const QString id = orderIdText(objectMember(reply, QLatin1StringView("order")).value(QLatin1StringView("id")));
    const QString link = paymentLink(objectMember(reply, QLatin1StringView("payment")));
    if (id.isEmpty() || link.isEmpty()) {
        model->setToast(failureText);
        co_return;
    }
    model->openPay(id, link, title, amount, give, client);
}

QString BillingModel::paymentLink(const QJsonObject &payment)
{
    for (QLatin1StringView key :
         {QLatin1StringView("qrText"), QLatin1StringView("codeUrl"), QLatin1StringView("code_url")}) {
        const QJsonValue link = payment.value(key);
        if (link.isString())
            return link.toString(); // taken even when empty
    }
    return {};
}

void BillingModel::openPay(const QString &orderId, const QString &codeUrl, const QString &title, qint64 amount,
                           qint64 give, const BackendClient &client)
{
    ++m_paySession;
    m_pendingOrderId = orderId;
    m_pendingCodeUrl = codeUrl;
    setPayTitle(title);
    setPayAmount(amount);
    setPayGive(give);
    setPaid(false);
    setPayStatus(waitingForScan);
    setQrImage(QRCode::image(m_pendingCodeUrl, qrScale));
    setToast(QString());
    setPayOpen(true);
    startCountdown();
    startPolling(client);
}

void BillingModel::startCountdown()
{
    setCountdown(countdownSeconds);
    countdownLoop(this, ++m_countdownRun);
}

QCoro::Task<> BillingModel::countdownLoop(QPointer<BillingModel> model, quint64 run)
{
    while (model && model->m_countdownRun == run && model->m_countdown > 0 && model->m_payOpen) {
        co_await Clock::sleep(countdownStep);
        if (!model || model->m_countdownRun != run)
            co_return; // stopped: a stopped loop writes nothing
        if (model->m_payOpen && !model->m_paid)
            model->setCountdown(std::max(0, model->m_countdown - 1));
    }
    if (model && model->m_countdownRun == run && model->m_countdown == 0 && !model->m_paid)
        model->setPayStatus(QStringLiteral("二维码可能已过期，请关闭后重新下单"));
}

void BillingModel::startPolling(const BackendClient &client)
{
    // One session for the whole loop.
    pollLoop(this, client, ++m_pollRun);
}

QCoro::Task<> BillingModel::pollLoop(QPointer<BillingModel> model, BackendClient client, quint64 run)
{
    // The first request goes out one interval after the sheet opened; the
    // next interval starts only after the reply, so one request at a time.
    for (;;) {
        co_await Clock::sleep(pollInterval);
        if (!model || model->m_pollRun != run)
            co_return;
        if (!model->m_payOpen || model->m_pendingOrderId.isEmpty() || model->m_paid)
            co_return;
        const QString orderId = model->m_pendingOrderId;
        const Outcome<QJsonObject> outcome = co_await settle(client.orderStatus(orderId));
        // Without an answer the order is asked again next interval.
        const bool refused = outcome.error && outcome.error->statusCode == 401;
        // The reply belongs to this sheet's order only: after closing,
        // cancelling, reopening or a new order (or without the model) it
        // changes nothing.
        if (!model || model->m_pollRun != run || !model->m_payOpen || model->m_paid
            || model->m_pendingOrderId != orderId)
            co_return;
        if (refused) {
            // The session is no longer accepted: asking again would be
            // refused for ever.
            model->setPayStatus(sessionRefused);
            model->setToast(sessionRefused);
            co_return;
        }
        if (!outcome.value)
            continue;
        const QJsonObject &reply = *outcome.value;
        const QJsonObject order = objectMember(reply, QLatin1StringView("order"));
        // A reply about another order says nothing of this one's payment: it
        // is read like an unreadable reply, and the order asked again.
        if (order.contains(QLatin1StringView("id"))) {
            const QString answered = orderIdText(order.value(QLatin1StringView("id")));
            if (answered != orderId) {
                maveloAppendLog(QStringLiteral("pay_status_other_order asked=") + maveloLogText(orderId)
                                + QStringLiteral(" answered=") + maveloLogText(answered));
                continue;
            }
        }
        if (order.value(QLatin1StringView("status")) == QJsonValue(QStringLiteral("paid"))) {
            model->onPaid(model->m_payGive);
            co_return;
        }
        const QJsonObject payment = objectMember(reply, QLatin1StringView("payment"));
        if (payment.value(QLatin1StringView("tradeState")) == QJsonValue(QStringLiteral("USERPAYING")))
            model->setPayStatus(QStringLiteral("用户支付中，请在手机上确认"));
    }
}

void BillingModel::onPaid(qint64 give)
{
    setPaid(true);
    setPayStatus(QStringLiteral("支付成功"));
    stopLoops();
    loadAccount();
    loadOrders();
    setToast(give <= 0 ? QStringLiteral("支付成功，积分已到账") : QStringLiteral("支付成功，+%1 积分已到账").arg(give));
    closeAfterPaid(this, m_paySession);
}

QCoro::Task<> BillingModel::closeAfterPaid(QPointer<BillingModel> model, quint64 session)
{
    co_await Clock::sleep(paidCloseDelay);
    // Closes only the sheet that was paid, not one opened since.
    if (model && model->m_paySession == session)
        model->closePay();
}

void BillingModel::stopLoops()
{
    ++m_pollRun;
    ++m_countdownRun;
}

void BillingModel::closePay()
{
    stopLoops();
    setPayOpen(false);
    setQrImage(QImage());
    m_pendingOrderId.clear();
    m_pendingCodeUrl.clear();
}

void BillingModel::cancelPay()
{
    const QString orderId = m_pendingOrderId;
    const std::optional<BackendClient> client = sessionClient();
    closePay();
    if (!orderId.isEmpty() && client)
        cancelOnService(this, *client, orderId);
}

QCoro::Task<> BillingModel::cancelOnService(QPointer<BillingModel> model, BackendClient client, QString id)
{
    // Said only once the service agrees: an order the user has just paid must
    // not be reported as cancelled.
    const Outcome<QJsonObject> outcome = co_await settle(client.cancelOrder(id));
    if (model)
        model->setToast(outcome.value ? QStringLiteral("订单已取消")
                                      : outcome.failureText(QStringLiteral("取消订单失败")));
}

void BillingModel::copyCodeUrl()
{
    if (m_pendingCodeUrl.isEmpty())
        return;
    DesktopServices::current().copyText(m_pendingCodeUrl);
    setToast(QStringLiteral("支付链接已复制，可粘贴到微信打开"));
}
