#pragma once

#include "StandInService.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace FeatureCosts {
struct Cost;
}

// The plausible service behind a StandInService's unscripted paths. Its state
// lives in memory for the life of the service.
//
//  - Sign-in: any 11-digit number starting with 1 gets the SMS code "123456"
//    (sent back as "devCode"); SMS sign-in opens an account on first use;
//    registration sets a password; password sign-in checks it. The account
//    13800138000 / "mavelo123" exists from the start.
//  - /me: points, quota, used and tier of the bearer's account.
//  - /ai/image: a PNG made on the fly (size from "ratio") that shows the kind
//    of picture, the shot's place in its batch and the product name, in a
//    colour drawn from the prompt.
//  - /ai/text: when the prompt holds a JSON template ("{…}"), the template
//    filled with sample texts, as JSON text; else a sample sentence.
//  - /collect/product-link: a product whose photos, SKU pictures and video
//    this service serves itself under /files/ (no video with
//    setSourceVideos(false)).
//  - /ai/video: a task that reports "running" on its first status poll and
//    "succeeded" with a link to a short clip from the second on.
//  - Orders: created "pending" with a WeChat QR text; its status polls report
//    NOTPAY, then USERPAYING, then SUCCESS and "paid", which grants the points
//    (and the plan); cancel and pay again work on pending orders.
//  - /billing/summary: the account's orders and points ledger, newest first.
//  - Pictures, texts and videos cost what the client's billing page says
//    (billing/FeatureCosts.h), and the ledger names each charge as its row
//    there: a text whose template names the detail page's "modules" is its
//    plan, any other text listing copy.
//  - /client/update: compares the client's version and build with
//    setLatestRelease (default 0.1.0 build 0: no update); its download link
//    serves a short text file.
// Failures answer {"error": text} with a fitting status.
class FakeService
{
public:
    using Reply = StandInService::Reply;
    using Request = StandInService::Request;

    static constexpr char smsCode[] = "123456";
    static constexpr char demoPhone[] = "13800138000";
    static constexpr char demoPassword[] = "mavelo123";

    explicit FakeService(StandInService *service);

    // The answer to a request, or nothing for a path the fake does not know.
    std::optional<Reply> answer(const Request &request);

    // What a paid request gets when the account has too few points for it:
    // 402 {"error": "积分不足，请先充值"}.
    static Reply pointsRefused();

    // The release /client/update offers to clients older than it, and whether
    // it is a required one. Its "downloadUrl" serves a short text file.
    void setLatestRelease(const QString &version, const QString &build, bool required = false);
    // Whether a collected product has a video of its own ("sourceVideo");
    // without one, a video batch makes every row's video.
    void setSourceVideos(bool on) { m_sourceVideos = on; }

private:
    struct Account
    {
        QString phone;
        QString password;
        qint64 points = 200;
        qint64 used = 0;
        qint64 quota = 200;
        QString tier = QStringLiteral("starter");
        QJsonArray ledger; // newest first
    };
    struct Order
    {
        QString phone;
        QJsonObject order;
        int polls = 0;
        qint64 points = 0;
        QString tier; // set for plan orders
    };
    struct Video
    {
        QString phone;
        QString prompt;
        int polls = 0;
    };

    std::optional<Reply> answerAccount(const QByteArray &path, const QJsonObject &body);
    std::optional<Reply> answerSignedIn(const Request &request, Account &account);
    std::optional<Reply> answerOrder(const Request &request, Account &account);
    std::optional<Reply> answerFile(const QByteArray &path);
    Reply update(const Request &request) const;
    Reply signIn(Account &account);
    Reply image(const QJsonObject &payload, Account &account);
    Reply text(const QString &prompt, Account &account);
    Reply product(const QString &url);
    // Takes the feature's points from the account, the ledger naming the
    // charge as the cost table does; false when the account has too few.
    bool charge(Account &account, const FeatureCosts::Cost &cost, const QString &note);
    void credit(Account &account, qint64 points, const QString &type, const QString &note);
    Account *bearer(const Request &request);
    QJsonObject userJson(const Account &account) const;
    QJsonObject paymentJson(const Order &order, const QString &tradeState) const;

    StandInService *m_service;
    QHash<QString, Account> m_accounts; // by phone
    QHash<QString, QString> m_sessions; // token -> phone
    QHash<QString, Order> m_orders; // by id
    QStringList m_orderIds; // oldest first
    QHash<QString, Video> m_videos; // by task id
    int m_nextOrder = 1001;
    bool m_sourceVideos = true;
    QString m_latestVersion = QStringLiteral("0.1.0");
    QString m_latestBuild = QStringLiteral("0");
    bool m_updateRequired = false;
};
