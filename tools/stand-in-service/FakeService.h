#pragma once

#include "StandInService.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <optional>

// The plausible service behind a StandInService's unscripted paths, kept in
// memory for the life of the service:
//  - any 11-digit number starting with 1 gets the SMS code "123456" (sent back
//    as "devCode"); SMS sign-in opens an account on first use; registration
//    sets a password; password sign-in checks it. The account 13800138000 with
//    password "mavelo123" exists from the start.
//  - /me answers points, quota, used and tier of the bearer's account.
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

private:
    struct Account
    {
        QString phone;
        QString password;
        int points = 200;
        int used = 0;
        int quota = 200;
        QString tier = QStringLiteral("starter");
    };

    Reply signIn(Account &account);
    Account *bearer(const Request &request);
    QJsonObject userJson(const Account &account) const;

    StandInService *m_service;
    QHash<QString, Account> m_accounts; // by phone
    QHash<QString, QString> m_sessions; // token -> phone
};
