// What the image and video runs' tests script the stand-in service to answer,
// and read back from its record; shared by a tool's own tests and the page's.
#pragma once

#include "StandInService.h"
#include "WorkbenchFixture.h"
#include "import/ProductRow.h"

#include <QJsonObject>
#include <QString>

namespace RunReplies {

// A row of the product list named after its offer id.
inline ProductRow row(const QString &offerId, const QString &link = QString())
{
    ProductRow product;
    product.offerId = offerId;
    product.title = offerId;
    product.link = link;
    return product;
}

// An image reply the service sends only on releaseHeld().
inline StandInService::Reply heldImage(const QString &name)
{
    StandInService::Reply reply = Fixture::imageReply(Fixture::dataUrl(name));
    reply.held = true;
    return reply;
}

// The place in the set an image request asks for.
inline int batchIndexOf(const StandInService::Request &request)
{
    return request.json().value(QLatin1String("batchIndex")).toInt();
}

// A video status reply: its state, and the link or message when given.
inline StandInService::Reply videoStatus(const QString &state, const QString &link = QString(),
                                         const QString &message = QString())
{
    QJsonObject reply{{QStringLiteral("status"), state}};
    if (!link.isEmpty())
        reply.insert(QStringLiteral("videoUrl"), link);
    if (!message.isEmpty())
        reply.insert(QStringLiteral("message"), message);
    return StandInService::Reply::json(200, reply);
}

// A video submission the service accepted as `task`.
inline StandInService::Reply videoAccepted(const QString &task = QStringLiteral("task-1"))
{
    return StandInService::Reply::json(200, {{QStringLiteral("taskId"), task}, {QStringLiteral("reqKey"), QStringLiteral("rk")}});
}

}
