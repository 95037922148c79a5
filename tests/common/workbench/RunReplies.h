// What the image and video runs' tests script the stand-in service to answer,
// read back from its record and watch a tool do; shared by a tool's own tests
// and the page's.
#pragma once

#include "FakeService.h"
#include "StandInService.h"
#include "WorkbenchFixture.h"
#include "import/ProductRow.h"

#include "TestPictures.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <utility>

namespace RunReplies {

// Where the runs' requests go on the stand-in service.
inline const QString imagePath = QStringLiteral("/mavelo-api/ai/image");
inline const QString textPath = QStringLiteral("/mavelo-api/ai/text");
inline const QString videoPath = QStringLiteral("/mavelo-api/ai/video");
inline const QString videoStatusPath = QStringLiteral("/mavelo-api/ai/video/status");

// A paid request refused as the stand-in refuses an account with too few
// points: 402 with the service's reason, "积分不足，请先充值".
inline StandInService::Reply pointsRefused()
{
    return FakeService::pointsRefused();
}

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
    return StandInService::Reply::json(
        200, {{QStringLiteral("taskId"), task}, {QStringLiteral("reqKey"), QStringLiteral("rk")}});
}

// Where the stand-in serves the picture of every row of numberedRows() (a
// 600 × 800 PNG), and that path with its reply, for a test case that lists
// those rows to serve to every test function (ToolBench::served).
inline const QString rowPicturePath = QStringLiteral("/files/p.png");
inline std::pair<QString, StandInService::Reply> rowPicture()
{
    return {rowPicturePath, StandInService::Reply::file(TestPictures::pngBytes(600, 800, Qt::darkCyan), "image/png")};
}
inline QString rowPictureUrl(const StandInService &service)
{
    return service.url(rowPicturePath);
}

// The first `count` of the rows r1 一, r2 二, r3 三, r4 四, r5 五, each with
// the picture `service` serves at rowPicturePath.
inline QList<ProductRow> numberedRows(int count, const StandInService &service)
{
    const QString picture = rowPictureUrl(service);
    const QList<ProductRow> rows{ProductRow{QStringLiteral("r1"), QStringLiteral("一"), QString(), picture},
                                 ProductRow{QStringLiteral("r2"), QStringLiteral("二"), QString(), picture},
                                 ProductRow{QStringLiteral("r3"), QStringLiteral("三"), QString(), picture},
                                 ProductRow{QStringLiteral("r4"), QStringLiteral("四"), QString(), picture},
                                 ProductRow{QStringLiteral("r5"), QStringLiteral("五"), QString(), picture}};
    return rows.first(count);
}

// Notes every text the property `name` of `tool` takes, on each `signal`.
template<typename Tool>
void record(Tool &tool, void (Tool::*signal)(), const char *name, QStringList &seen)
{
    QObject::connect(&tool, signal, &tool, [&tool, name, &seen] { seen << tool.property(name).toString(); });
}

}
