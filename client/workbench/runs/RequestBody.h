#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QCoroTask>

#include <functional>

// A request body holding pictures of megabytes (an image request's photos, a
// video's first frame) is built and made compact JSON text on a worker
// thread: the object copies every text put into it and writing it copies
// them again, long enough to stall the page. `build` makes the object there
// from what it holds by value (texts are shared, not copied); the main thread
// only waits, then sends the text as it is (BackendClient's overloads taking
// a QByteArray). What the caller looked at before awaiting it is looked at
// again after it, before sending. Await it as a named task: GCC 12 destroys
// a lambda made inside a co_await expression twice.
//
//     auto made = jsonBodyAside([prompt, image] {
//         return QJsonObject{{QStringLiteral("prompt"), prompt}, {QStringLiteral("image"), image}};
//     });
//     QByteArray body = co_await std::move(made);
//     if (!self || m_runId != runId)
//         co_return;
//     co_await client.submitVideo(std::move(body));
QCoro::Task<QByteArray> jsonBodyAside(std::function<QJsonObject()> build);
