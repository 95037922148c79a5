// The update check: an update framework when one is configured, else the
// client's own request to the service's update endpoint.
#include "app/AppDelegate.h"

#include "core/ClientLog.h"
#include "core/DesktopServices.h"
#include "app/UpdateCheck.h"
#include "service/ServiceTransport.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QCoroNetworkReply>

#include <memory>

namespace {
const QString lastCheckKey = QStringLiteral("mavelo.lastUpdateCheckAt");
// Qt applies this as a limit on the time during which no bytes move, so a slow reply that keeps
// arriving may take longer than 20 seconds in all.
constexpr int updateTimeoutMs = 20000;

QString trueFalse(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
}

bool AppDelegate::updaterPublicKeyConfigured() const
{
    return UpdateCheck::isUsablePublicKey(m_updaterPublicKey);
}

void AppDelegate::configureUpdater()
{
    // The factory runs only when the key is usable, and it may still return null. The log reason
    // no_update_framework therefore covers both a factory that was not set and one that produced
    // nothing.
    if (updaterPublicKeyConfigured() && m_updaterFactory)
        m_updaterController = m_updaterFactory();
    if (m_updaterController)
        maveloAppendLog(QStringLiteral("updater_enabled"));
    else if (updaterPublicKeyConfigured())
        maveloAppendLog(QStringLiteral("updater_disabled reason=no_update_framework"));
    else
        maveloAppendLog(QStringLiteral("updater_disabled reason=missing_public_key"));
}

void AppDelegate::checkForUpdatesIfNeeded()
{
    // With a controller in place the client's own automatic check stays out of the way, and the
    // stored time is neither read nor changed.
    if (m_updaterController)
        return;
    QSettings settings;
    // Seconds since the epoch, kept as a double; 0 stands for no check recorded yet.
    const double last = settings.value(lastCheckKey, 0.0).toDouble();
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    if (UpdateCheck::automaticCheckDue(now, last)) {
        // The time is stored before the request goes out, so a check that fails also counts as the
        // last one and the next start does not repeat it until automaticCheckDue agrees.
        settings.setValue(lastCheckKey, now);
        settings.sync();
        checkForUpdates(true);
    }
}

void AppDelegate::checkForUpdatesFromMenu()
{
    if (m_updaterController) {
        m_updaterController->checkForUpdates();
        return;
    }
    checkForUpdates(false);
}

QUrl AppDelegate::updateRequestURL() const
{
    return UpdateCheck::requestUrl(m_updateEndpoint, appVersion(), appBuild());
}

// `silent` holds back the dialogs for a failure and for being up to date. An available update is
// shown either way, and the log lines are written in both modes.
void AppDelegate::checkForUpdates(bool silent)
{
    const QUrl url = updateRequestURL();
    if (!url.isValid())
        return;
    maveloAppendLog(QStringLiteral("update_check_start silent=") + trueFalse(silent) + QStringLiteral(" version=")
                    + appVersion() + QStringLiteral(" build=") + appBuild());
    // The returned task is not awaited: a QCoro task starts running at once and carries on after
    // its handle is dropped. The coroutine takes the URL by value because it outlives this
    // function's local.
    runUpdateCheck(url, silent);
}

QCoro::Task<> AppDelegate::runUpdateCheck(QUrl url, bool silent)
{
    // The delegate can be destroyed while the request is pending, so members may be touched after
    // the co_await only once this guard has been checked.
    QPointer<AppDelegate> self(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(updateTimeoutMs);
    // The reply is released through deleteLater, since the coroutine may resume from within the
    // reply's own finished signal, where deleting it directly is not allowed.
    std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(ServiceTransport::networkManager()->get(request));
    co_await reply.get();
    if (!self)
        co_return;

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.isValid() ? status.toInt() : 0;
    const bool statusOk = code >= 200 && code <= 299;
    // Qt also sets an error for statuses such as 404, so the error alone cannot tell a failed
    // transfer from a refusal. No status at all, or a 200 whose body broke off, ends here; a 404
    // goes on to the next branch, which reports its number.
    if (!status.isValid() || (statusOk && reply->error() != QNetworkReply::NoError)) {
        // The transfer timeout ends a reply as "operation canceled"; nothing else cancels it.
        const QString description =
            reply->error() == QNetworkReply::OperationCanceledError ? QStringLiteral("请求超时") : reply->errorString();
        maveloAppendLog(QStringLiteral("update_check_failed error=") + maveloLogText(description));
        if (!silent)
            showSimpleAlert(QStringLiteral("检查更新失败"), description);
        co_return;
    }
    if (!statusOk) {
        maveloAppendLog(QStringLiteral("update_check_http status=") + QString::number(code));
        if (!silent)
            showSimpleAlert(QStringLiteral("检查更新失败"), QStringLiteral("服务器返回 ") + QString::number(code));
        co_return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    // fromJson gives a null document for malformed text, so this one test turns away both broken
    // JSON and valid JSON whose top level is an array.
    if (!document.isObject()) {
        maveloAppendLog(QStringLiteral("update_check_parse_failed"));
        if (!silent)
            showSimpleAlert(QStringLiteral("检查更新失败"), QStringLiteral("无法解析更新信息"));
        co_return;
    }
    const QJsonObject replyObject = document.object();
    const bool available = UpdateCheck::flag(replyObject.value(QStringLiteral("updateAvailable")));
    maveloAppendLog(QStringLiteral("update_check_done available=") + trueFalse(available));
    if (available)
        showUpdateAvailable(replyObject);
    else if (!silent)
        showSimpleAlert(QStringLiteral("已是最新版本"),
                        QStringLiteral("当前版本 ") + appVersion() + QStringLiteral("（") + appBuild()
                            + QStringLiteral("）已经是最新。"));
}

void AppDelegate::showUpdateAvailable(const QJsonObject &reply)
{
    const QString latest = UpdateCheck::text(reply.value(QStringLiteral("latestVersion")));
    const QString build = UpdateCheck::text(reply.value(QStringLiteral("latestBuild")));
    const QString notes = UpdateCheck::text(reply.value(QStringLiteral("notes")));
    const QString link = UpdateCheck::text(reply.value(QStringLiteral("downloadUrl")));
    // This only changes the wording of the title and the second button; the two choices and what
    // they do stay the same.
    const bool required = UpdateCheck::flag(reply.value(QStringLiteral("required")));
    const int answer = m_alerts->present(
        {required ? QStringLiteral("发现必须更新版本") : QStringLiteral("发现新版本"),
         QStringLiteral("最新版本：") + latest + QStringLiteral("（") + build + QStringLiteral("）\n\n") + notes,
         {QStringLiteral("下载更新"), required ? QStringLiteral("稍后处理") : QStringLiteral("下次再说")}});
    if (answer != 0)
        return;
    // The link comes from the reply, so only the URL that openableDownloadUrl makes of it is
    // opened; an invalid result ends here without a message.
    const QUrl url = UpdateCheck::openableDownloadUrl(link);
    if (!url.isValid())
        return;
    // Without a browser the seller gets the link to paste elsewhere.
    DesktopServices::current().openWebLink(url, [self = QPointer<AppDelegate>(this), link = url.toString()] {
        // The captured `link` is the text of the checked URL, not the reply's raw string of the
        // same name, so what is copied matches what was to be opened.
        if (!self)
            return;
        DesktopServices::current().copyText(link);
        self->showSimpleAlert(QStringLiteral("无法打开浏览器"),
                              QStringLiteral("下载链接已复制，可粘贴到浏览器打开：\n") + link);
    });
}
