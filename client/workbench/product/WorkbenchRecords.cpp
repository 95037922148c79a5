/*
 * Reads a generated image from its JSON value and builds keep options from their texts.
 */
#include "workbench/product/WorkbenchRecords.h"

#include <QJsonValue>

std::optional<GenImage> GenImage::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    // A missing "src" reads as undefined, so it fails the string test too.
    const QJsonValue src = value.toObject().value(QStringLiteral("src"));
    if (!src.isString())
        return std::nullopt;
    return GenImage(src.toString());
}

KeepOption::KeepOption(QString key, QString label, QString desc, QString prompt, QString en)
    : key(std::move(key))
    , label(std::move(label))
    , desc(std::move(desc))
    , prompt(std::move(prompt))
    , en(std::move(en))
{
}
