// The account summary: points, tier and the month's quota, refreshed quietly;
// what happens goes to the client log, never to a toast.

#include "core/ClientLog.h"
#include "workbench/model/WorkbenchModel.h"
#include "workbench/model/WorkbenchText.h"

#include <QPointer>

namespace {

// Maps the service's tier key to the name shown; a key not listed here gets the general word for a
// member, so a new tier still shows something.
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

void WorkbenchModel::loadAccount()
{
    const QString token = m_store.token();
    // Only the token's length is ever logged.
    maveloAppendLog(QStringLiteral("wb_loadAccount token=") + QString::number(token.size()));
    // Without a token nothing is requested, and the account values stay as they were.
    if (token.isEmpty())
        return;
    refreshAccount(token);
}

// The token is taken by value because the coroutine outlives the caller's local string.
QCoro::Task<> WorkbenchModel::refreshAccount(QString token)
{
    const QPointer<WorkbenchModel> self(this);
    // A copy of the client lives in the coroutine's frame, so the call does not lean on the model,
    // which may be destroyed while the reply is awaited.
    const BackendClient backend = m_backend;
    QJsonObject reply;
    std::optional<QString> failure;
    try {
        reply = co_await backend.me(token);
    } catch (const BackendError &error) {
        failure = error.message;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("未知错误");
    }
    // Logged before the check of `self`, as this branch touches no member. The account values keep
    // their last state on failure.
    if (failure) {
        maveloAppendLog(QStringLiteral("wb_me fail ") + maveloLogText(*failure));
        co_return;
    }
    // From here on members are used, so a model destroyed during the wait ends the refresh.
    if (!self)
        co_return;
    const QJsonValue userValue = reply.value(QLatin1String("user"));
    if (!userValue.isObject()) {
        maveloAppendLog(QStringLiteral("wb_me no_user"));
        co_return;
    }
    const QJsonObject user = userValue.toObject();
    // Numbers that are not finite or do not fit an int count as no number.
    if (const std::optional<int> points = WorkbenchText::intFromJson(user.value(QLatin1String("points"))))
        setUserPoints(*points);
    // A missing or unfit quota or used count becomes 0, whereas points without a valid number keep
    // their earlier value.
    setMonthQuota(WorkbenchText::intFromJson(user.value(QLatin1String("quota"))).value_or(0));
    setMonthUsed(WorkbenchText::intFromJson(user.value(QLatin1String("used"))).value_or(0));
    const QJsonValue tier = user.value(QLatin1String("tier"));
    // A tier that is missing or not a string counts as "starter"; an unknown string is kept as the
    // key and gets only the general name.
    setTierKey(tier.isString() ? tier.toString() : QStringLiteral("starter"));
    // Reads m_tierKey, so it has to follow setTierKey.
    setTierName(tierDisplayName(m_tierKey));
    maveloAppendLog(QStringLiteral("wb_me ok points=%1 tier=%2 quota=%3 used=%4")
                        .arg(m_userPoints)
                        .arg(maveloLogText(m_tierName))
                        .arg(m_monthQuota)
                        .arg(m_monthUsed));
}
