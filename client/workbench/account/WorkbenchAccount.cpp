// The account summary: points, tier and the month's quota, refreshed quietly;
// what happens goes to the client log, never to a toast.

#include "workbench/account/WorkbenchAccount.h"

#include "core/ClientLog.h"
#include "service/Outcome.h"
#include "workbench/text/WorkbenchText.h"

#include <QPointer>

namespace {

QString tierDisplayName(const QString &key)
{
    if (key == QLatin1String("starter"))
        return QStringLiteral("入门版");
    if (key == QLatin1String("pro"))
        return QStringLiteral("专业版");
    if (key == QLatin1String("business"))
        return QStringLiteral("商业版");
    return QStringLiteral("会员");
}

}

WorkbenchAccount::WorkbenchAccount(SignedInSession *session, QObject *parent) : QObject(parent), m_session(session) { }

void WorkbenchAccount::setUserPoints(int value)
{
    m_userPoints = value;
    emit userPointsChanged();
}

void WorkbenchAccount::setTierName(QString value)
{
    m_tierName = std::move(value);
    emit tierNameChanged();
}

void WorkbenchAccount::setTierKey(QString value)
{
    m_tierKey = std::move(value);
    emit tierKeyChanged();
}

void WorkbenchAccount::setMonthQuota(int value)
{
    m_monthQuota = value;
    emit monthQuotaChanged();
}

void WorkbenchAccount::setMonthUsed(int value)
{
    m_monthUsed = value;
    emit monthUsedChanged();
}

void WorkbenchAccount::load()
{
    // Quiet: no sign-in toast when no one is signed in.
    const std::optional<BackendClient> client = m_session ? m_session->client() : std::nullopt;
    // Only the token's length is ever logged.
    maveloAppendLog(QStringLiteral("wb_loadAccount token=") + QString::number(client ? client->tokenLength() : 0));
    if (!client)
        return;
    refresh(*client);
}

QCoro::Task<> WorkbenchAccount::reloadAfter(QCoro::Task<> run)
{
    const QPointer<WorkbenchAccount> self(this);
    co_await run;
    if (self)
        load();
}

QCoro::Task<> WorkbenchAccount::refresh(BackendClient client)
{
    const QPointer<WorkbenchAccount> self(this);
    const Outcome<QJsonObject> outcome = co_await settle(client.me());
    if (!outcome.value) {
        // The service's own words as they came (even none); "未知错误" for a failure of another kind.
        const QString failure =
            outcome.error ? outcome.error->message : outcome.failureText(QStringLiteral("未知错误"));
        maveloAppendLog(QStringLiteral("wb_me fail ") + maveloLogText(failure));
        co_return;
    }
    if (!self)
        co_return;
    const QJsonObject &reply = *outcome.value;
    const QJsonValue userValue = reply.value(QLatin1String("user"));
    if (!userValue.isObject()) {
        maveloAppendLog(QStringLiteral("wb_me no_user"));
        co_return;
    }
    const QJsonObject user = userValue.toObject();
    // Numbers that are not finite or do not fit an int count as no number.
    if (const std::optional<int> points = WorkbenchText::intFromJson(user.value(QLatin1String("points"))))
        setUserPoints(*points);
    setMonthQuota(WorkbenchText::intFromJson(user.value(QLatin1String("quota"))).value_or(0));
    setMonthUsed(WorkbenchText::intFromJson(user.value(QLatin1String("used"))).value_or(0));
    const QJsonValue tier = user.value(QLatin1String("tier"));
    setTierKey(tier.isString() ? tier.toString() : QStringLiteral("starter"));
    setTierName(tierDisplayName(m_tierKey));
    maveloAppendLog(QStringLiteral("wb_me ok points=%1 tier=%2 quota=%3 used=%4")
                        .arg(m_userPoints)
                        .arg(maveloLogText(m_tierName))
                        .arg(m_monthQuota)
                        .arg(m_monthUsed));
}
