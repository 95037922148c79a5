#include "FakeService.h"

#include <QDateTime>
#include <QJsonValue>
#include <QUuid>

namespace {

bool isPhone(const QString &phone)
{
    if (phone.size() != 11 || phone.at(0) != u'1')
        return false;
    return std::all_of(phone.cbegin(), phone.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

StandInService::Reply failure(int status, const QString &error)
{
    return StandInService::Reply::json(status, {{"error", error}});
}

} // namespace

FakeService::FakeService(StandInService *service)
    : m_service(service)
{
    Account demo;
    demo.phone = QString::fromLatin1(demoPhone);
    demo.password = QString::fromLatin1(demoPassword);
    demo.points = 1280;
    demo.quota = 2000;
    demo.used = 720;
    demo.tier = QStringLiteral("pro");
    m_accounts.insert(demo.phone, demo);
}

std::optional<StandInService::Reply> FakeService::answer(const Request &request)
{
    const QByteArray path = request.path;
    const QJsonObject body = request.json();
    const QString phone = body.value(QLatin1String("phone")).toString();
    const QString code = body.value(QLatin1String("code")).toString();
    const QString password = body.value(QLatin1String("password")).toString();

    if (path == "/mavelo-api/auth/sms/send") {
        if (!isPhone(phone))
            return failure(400, QStringLiteral("请输入正确的手机号"));
        return Reply::json(200, {{"ok", true}, {"devCode", QString::fromLatin1(smsCode)}});
    }
    if (path == "/mavelo-api/auth/login/sms") {
        if (!isPhone(phone))
            return failure(400, QStringLiteral("请输入正确的手机号"));
        if (code != QLatin1String(smsCode))
            return failure(401, QStringLiteral("验证码错误或已过期"));
        Account &account = m_accounts[phone];
        account.phone = phone;
        return signIn(account);
    }
    if (path == "/mavelo-api/auth/login/password") {
        auto account = m_accounts.find(phone);
        if (account == m_accounts.end() || account->password.isEmpty() || account->password != password)
            return failure(401, QStringLiteral("手机号或密码错误"));
        return signIn(*account);
    }
    if (path == "/mavelo-api/auth/register") {
        if (!isPhone(phone))
            return failure(400, QStringLiteral("请输入正确的手机号"));
        if (code != QLatin1String(smsCode))
            return failure(401, QStringLiteral("验证码错误或已过期"));
        if (password.size() < 6)
            return failure(400, QStringLiteral("密码至少 6 位"));
        Account &account = m_accounts[phone];
        account.phone = phone;
        account.password = password;
        return signIn(account);
    }

    if (!path.startsWith("/mavelo-api/"))
        return std::nullopt;
    Account *account = bearer(request);
    if (path == "/mavelo-api/me") {
        if (!account)
            return failure(401, QStringLiteral("登录已过期，请重新登录"));
        return Reply::json(200, {{"user", userJson(*account)}});
    }
    return std::nullopt;
}

StandInService::Reply FakeService::signIn(Account &account)
{
    const QString token = QStringLiteral("standin-") + QUuid::createUuid().toString(QUuid::Id128);
    m_sessions.insert(token, account.phone);
    const QString expiresAt = QDateTime::currentDateTimeUtc().addDays(30).toString(Qt::ISODate);
    return Reply::json(200, {{"token", token}, {"expiresAt", expiresAt}, {"user", userJson(account)}});
}

FakeService::Account *FakeService::bearer(const Request &request)
{
    const QByteArray authorization = request.header("authorization");
    if (!authorization.startsWith("Bearer "))
        return nullptr;
    const auto phone = m_sessions.constFind(QString::fromUtf8(authorization.mid(7)));
    if (phone == m_sessions.cend())
        return nullptr;
    auto account = m_accounts.find(*phone);
    return account == m_accounts.end() ? nullptr : &*account;
}

QJsonObject FakeService::userJson(const Account &account) const
{
    return {
        {"phone", account.phone},
        {"points", account.points},
        {"quota", account.quota},
        {"used", account.used},
        {"tier", account.tier},
    };
}
