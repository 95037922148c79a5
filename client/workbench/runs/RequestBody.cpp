/*
 * Runs `build` and the JSON writing on Qt's global thread pool; `build` is moved in, so the worker
 * holds its own.
 */
#include "workbench/runs/RequestBody.h"

#include <QCoroFuture>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>

QCoro::Task<QByteArray> jsonBodyAside(std::function<QJsonObject()> build)
{
    QFuture<QByteArray> made = QtConcurrent::run(
        [](const std::function<QJsonObject()> &body) { return QJsonDocument(body()).toJson(QJsonDocument::Compact); },
        std::move(build));
    co_return co_await made;
}
