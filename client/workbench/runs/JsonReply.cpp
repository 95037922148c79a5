#include "workbench/runs/JsonReply.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

std::optional<QJsonObject> JsonReply::parseObject(const QString &text)
{
    // The model often wraps its answer in a Markdown code fence, and may talk
    // before or after it: only the text from the first "{" to the last "}" counts.
    QString cleaned = text;
    cleaned.remove(QStringLiteral("```json"));
    cleaned.remove(QStringLiteral("```"));
    const qsizetype open = cleaned.indexOf(QLatin1Char('{'));
    const qsizetype close = cleaned.lastIndexOf(QLatin1Char('}'));
    if (open < 0 || close < 0 || open >= close)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(cleaned.mid(open, close - open + 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QString JsonReply::imageSrc(const QJsonObject &reply)
{
    for (const QLatin1String key : {QLatin1String("dataUrl"), QLatin1String("imageUrl"), QLatin1String("url")}) {
        const QJsonValue value = reply.value(key);
        if (value.isString())
            return value.toString();
    }
    return {};
}
