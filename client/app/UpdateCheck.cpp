/*
 * Builds the update request's URL and reads the reply's members without any network access or
 * stored state: the results depend on the arguments and, for the platform, on the build target.
 * Unfit input gives false, an empty text or an invalid URL rather than an error.
 */
#include "app/UpdateCheck.h"

#include "core/TextRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace UpdateCheck {

QString platformName()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_WIN)
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

bool isUsablePublicKey(const QString &key)
{
    if (key.trimmed().isEmpty())
        return false;
    return !key.contains(QLatin1String("replace"), Qt::CaseInsensitive)
        && !key.contains(QLatin1String("your-"), Qt::CaseInsensitive);
}

QUrl requestUrl(const QUrl &endpoint, const QString &version, const QString &build)
{
    // QUrl counts a relative reference as valid, so an endpoint without a scheme needs its own
    // test.
    if (!endpoint.isValid() || endpoint.isRelative())
        return {};
    QUrl url = endpoint;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("platform"), platformName());
    query.addQueryItem(QStringLiteral("version"), version);
    query.addQueryItem(QStringLiteral("build"), build);
    url.setQuery(query);
    return url;
}

bool automaticCheckDue(double nowSeconds, double lastSeconds)
{
    // With a last check at 1000, 87400 is not yet due and 87401 is.
    return nowSeconds - lastSeconds > 86400.0;
}

bool flag(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    return value.isDouble() && value.toDouble() == 1.0;
}

QString text(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Double:
        return TextRules::numberText(value.toDouble());
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // Null and Undefined, the type of a missing member, end here.
    default:
        return {};
    }
}

QUrl openableDownloadUrl(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return {};
    return url;
}

}
