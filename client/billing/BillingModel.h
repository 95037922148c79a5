#pragma once

#include "billing/BillingRecords.h"
#include "service/SignedInSession.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

class QJsonValue;

// The state and actions of the billing page: the account summary, the latest
// orders and points ledger, the plans, packs and costs on sale, and the
// payment sheet with its WeChat Pay QR code, countdown and status polling.
//
// The page makes a new model each time it is shown, hands it the seller's
// session and calls loadAccount() and loadOrders(); it never writes a field. The countdown, the polling and
// every reply end with the model: a reply that arrives after the model is
// gone, or after the sheet it belongs to was closed or replaced, changes
// nothing.
class BillingModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 userPoints READ userPoints NOTIFY userPointsChanged)
    Q_PROPERTY(QString tierKey READ tierKey NOTIFY tierKeyChanged)
    Q_PROPERTY(QString tierName READ tierName NOTIFY tierNameChanged)
    Q_PROPERTY(qint64 usedThisMonth READ usedThisMonth NOTIFY usedThisMonthChanged)
    Q_PROPERTY(qint64 quota READ quota NOTIFY quotaChanged)
    Q_PROPERTY(QString toast READ toast NOTIFY toastChanged)
    Q_PROPERTY(QList<BillingOrder> orders READ orders NOTIFY ordersChanged)
    Q_PROPERTY(QList<LedgerEntry> ledger READ ledger NOTIFY ledgerChanged)
    Q_PROPERTY(bool payOpen READ payOpen NOTIFY payOpenChanged)
    Q_PROPERTY(QString payTitle READ payTitle NOTIFY payTitleChanged)
    Q_PROPERTY(qint64 payAmount READ payAmount NOTIFY payAmountChanged)
    Q_PROPERTY(qint64 payGive READ payGive NOTIFY payGiveChanged)
    Q_PROPERTY(QImage qrImage READ qrImage NOTIFY qrImageChanged)
    Q_PROPERTY(QString payStatus READ payStatus NOTIFY payStatusChanged)
    Q_PROPERTY(bool paid READ paid NOTIFY paidChanged)
    Q_PROPERTY(int countdown READ countdown NOTIFY countdownChanged)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY countdownChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QList<BillingTier> tiers READ tiers CONSTANT)
    Q_PROPERTY(QList<BillingPackage> packages READ packages CONSTANT)
    Q_PROPERTY(QList<BillingCost> costs READ costs CONSTANT)
    // The seller's session, which every service call goes through; handed
    // once, by the page that makes the model.
    Q_PROPERTY(SignedInSession *session READ session WRITE setSession REQUIRED)

public:
    explicit BillingModel(QObject *parent = nullptr);
    explicit BillingModel(SignedInSession *session, QObject *parent = nullptr);
    ~BillingModel() override;

    SignedInSession *session() const { return m_session; }
    void setSession(SignedInSession *session) { m_session = session; }

    qint64 userPoints() const { return m_userPoints; }
    QString tierKey() const { return m_tierKey; }
    QString tierName() const { return m_tierName; }
    qint64 usedThisMonth() const { return m_usedThisMonth; }
    qint64 quota() const { return m_quota; }
    QString toast() const { return m_toast; }
    const QList<BillingOrder> &orders() const { return m_orders; }
    const QList<LedgerEntry> &ledger() const { return m_ledger; }
    bool payOpen() const { return m_payOpen; }
    QString payTitle() const { return m_payTitle; }
    qint64 payAmount() const { return m_payAmount; }
    qint64 payGive() const { return m_payGive; }
    QImage qrImage() const { return m_qrImage; }
    QString payStatus() const { return m_payStatus; }
    bool paid() const { return m_paid; }
    int countdown() const { return m_countdown; }
    bool busy() const { return m_busy; }
    const QList<BillingTier> &tiers() const { return m_tiers; }
    const QList<BillingPackage> &packages() const { return m_packages; }
    const QList<BillingCost> &costs() const { return m_costs; }

    // The payment link of the open sheet (what the QR code holds); empty when none.
    QString pendingCodeUrl() const { return m_pendingCodeUrl; }
    QString pendingOrderId() const { return m_pendingOrderId; }

    // "二维码 m:ss 后过期", or "二维码可能已过期" once the countdown is below 1.
    QString countdownText() const { return countdownTextFor(m_countdown); }
    static QString countdownTextFor(int seconds);

    // Background refreshes (GET /me, GET /billing/summary): need a signed-in
    // session; a failure or an unusable reply changes nothing and shows nothing.
    Q_INVOKABLE void loadAccount();
    Q_INVOKABLE void loadOrders();

    // Buying: creates an order and opens the payment sheet with its QR code.
    // A reply without an order id or a payment link is a failure ("创建订单失败",
    // "获取支付二维码失败" on reopening): the sheet stays closed. While the sheet
    // is open the order's status is asked every 3 s; a 401 ends that, telling
    // the seller to sign in again. A status reply that names another order is
    // none of this order's: it is logged and the order asked again.
    Q_INVOKABLE void buyTier(const BillingTier &tier);
    Q_INVOKABLE void buyPackage(const BillingPackage &pack);
    // Asks the service for the payment of a payable order again.
    Q_INVOKABLE void reopenOrder(const BillingOrder &order);
    // Closes the sheet and cancels its order on the service. "订单已取消" is
    // shown only once the service has confirmed; a refusal shows its message.
    Q_INVOKABLE void cancelPay();
    // Puts the payment link on the clipboard.
    Q_INVOKABLE void copyCodeUrl();
    // Saves the account, orders and ledger as JSON to a file the user picks.
    Q_INVOKABLE void exportOrders();
    // Leaves the page: asks the shell for the workbench again.
    Q_INVOKABLE void close() { emit closeRequested(); }

    // Closes the payment sheet and stops its countdown and polling.
    void closePay();

    // A service time for display: an internet date-time ("2026-03-05T08:09:00Z",
    // "2026-03-05T16:09:00+08:00"; no fraction, no space for T) as "MM-dd HH:mm"
    // in the local time zone; anything else cut to its first 16 characters.
    static QString fmtTime(const QString &text);

    // The plan name for a plan key; "会员" for an unknown key.
    static QString tierNameFor(const QString &key);
    // The label of an order status; any other status is its own label.
    static QString statusLabel(const QString &status);
    static bool isPayableStatus(const QString &status);

    // An order id as text: a text as it is, a number as its plain decimal
    // text (1024 gives "1024"); empty for anything else.
    static QString orderIdText(const QJsonValue &id);

    // Builds a history record from one service object.
    static BillingOrder orderFromJson(const QJsonObject &object);
    static LedgerEntry ledgerEntryFromJson(const QJsonObject &object);

    // The export document: pretty-printed JSON with sorted keys.
    QByteArray exportDocument() const;

    static constexpr int maxOrders = 20;
    static constexpr int maxLedger = 30;
    static constexpr int countdownSeconds = 300;
    static constexpr std::chrono::milliseconds pollInterval{3000};
    static constexpr std::chrono::milliseconds countdownStep{1000};
    static constexpr std::chrono::milliseconds paidCloseDelay{1700};
    static constexpr double qrScale = 10;

signals:
    void closeRequested();
    void userPointsChanged();
    void tierKeyChanged();
    void tierNameChanged();
    void usedThisMonthChanged();
    void quotaChanged();
    void toastChanged();
    void ordersChanged();
    void ledgerChanged();
    void payOpenChanged();
    void payTitleChanged();
    void payAmountChanged();
    void payGiveChanged();
    void qrImageChanged();
    void payStatusChanged();
    void paidChanged();
    void countdownChanged();
    void busyChanged();

private:
    static QCoro::Task<> fetchAccount(QPointer<BillingModel> model, BackendClient client);
    static QCoro::Task<> fetchOrders(QPointer<BillingModel> model, BackendClient client);
    static QCoro::Task<> requestPayment(QPointer<BillingModel> model, BackendClient client,
                                        std::optional<std::pair<QString, QString>> newOrder, QString orderId,
                                        QString title, qint64 amount, qint64 give);
    static QCoro::Task<> countdownLoop(QPointer<BillingModel> model, quint64 run);
    static QCoro::Task<> pollLoop(QPointer<BillingModel> model, BackendClient client, quint64 run);
    static QCoro::Task<> closeAfterPaid(QPointer<BillingModel> model, quint64 session);
    static QCoro::Task<> cancelOnService(QPointer<BillingModel> model, BackendClient client, QString id);

    // The service client of the seller's session; nothing when no one is signed in.
    std::optional<BackendClient> sessionClient() const;

    void applyAccount(const QJsonObject &reply);
    void applyOrders(const QJsonObject &reply);
    void createOrder(const QString &type, const QString &itemKey, const QString &title, qint64 amount, qint64 give);
    // The payment link of a reply's "payment" object: the first of "qrText",
    // "codeUrl", "code_url" that is a text.
    static QString paymentLink(const QJsonObject &payment);
    // Polls the order's status through `client`, the session the order was made in.
    void openPay(const QString &orderId, const QString &codeUrl, const QString &title, qint64 amount, qint64 give,
                 const BackendClient &client);
    void startCountdown();
    void startPolling(const BackendClient &client);
    void onPaid(qint64 give);
    void stopLoops();

    void setUserPoints(qint64 value);
    void setTierKey(const QString &value);
    void setTierName(const QString &value);
    void setUsedThisMonth(qint64 value);
    void setQuota(qint64 value);
    void setToast(const QString &value);
    void setPayOpen(bool value);
    void setPayTitle(const QString &value);
    void setPayAmount(qint64 value);
    void setPayGive(qint64 value);
    void setQrImage(const QImage &value);
    void setPayStatus(const QString &value);
    void setPaid(bool value);
    void setCountdown(int value);
    void setBusy(bool value);

    qint64 m_userPoints = 0;
    QString m_tierKey = QStringLiteral("starter");
    QString m_tierName = QStringLiteral("入门版");
    qint64 m_usedThisMonth = 0;
    qint64 m_quota = 0;
    QString m_toast;
    QList<BillingOrder> m_orders;
    QList<LedgerEntry> m_ledger;
    bool m_payOpen = false;
    QString m_payTitle;
    qint64 m_payAmount = 0;
    qint64 m_payGive = 0;
    QImage m_qrImage;
    QString m_payStatus = QStringLiteral("等待微信扫码支付");
    bool m_paid = false;
    int m_countdown = countdownSeconds;
    bool m_busy = false;

    QString m_pendingOrderId;
    QString m_pendingCodeUrl;
    // Each loop runs while its number is current; a new number cancels it.
    quint64 m_pollRun = 0;
    quint64 m_countdownRun = 0;
    // Counts the sheets opened, so a late close belongs to its own sheet only.
    quint64 m_paySession = 0;
    QPointer<SignedInSession> m_session;

    const QList<BillingTier> m_tiers;
    const QList<BillingPackage> m_packages;
    const QList<BillingCost> m_costs;
};
