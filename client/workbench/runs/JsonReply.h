#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// What the tools read out of the service's replies: the object of a text
// reply (the detail plan, the listing copy) and the image of a generation reply.
namespace JsonReply {

// The JSON object inside a reply: code fences are removed, then the text from
// the first "{" to the last "}" must parse as one object. Nothing otherwise.
std::optional<QJsonObject> parseObject(const QString &text);

// The image of a generation reply: "dataUrl", else "imageUrl", else "url",
// the first that is a text; empty when none is.
QString imageSrc(const QJsonObject &reply);

}
