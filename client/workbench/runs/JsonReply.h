#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// Replies of the text endpoint, shared by the detail plan and the listing copy.
namespace JsonReply {

// The JSON object inside a reply: code fences are removed, then the text from
// the first "{" to the last "}" must parse as one object. Nothing otherwise.
std::optional<QJsonObject> parseObject(const QString &text);

}
