#pragma once

#include "service/SignedInSession.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QCoroTask>

// What one image generator puts into the image request body beyond the fields
// every request copies from the model ("refStrength", "platform", "category",
// "productName"). WorkbenchModel::imagePayload turns it into the twelve keys.
//
//     ImageRequest request;
//     request.prompt = prompt;
//     request.referenceImages = referenceImages();
//     request.referenceImage = request.referenceImages.value(0);
//     request.ratio = QStringLiteral("3:4");
//     request.outputType = QStringLiteral("poster");
//     const QJsonObject body = imagePayload(request);
struct ImageRequest
{
    QString prompt;
    QString referenceImage;      // "referenceImage"
    QStringList referenceImages; // "referenceImages", sent as given
    QString ratio;               // "1:1" or "3:4"
    QString outputType;          // "main", "sku", "poster", "detail"
    bool withText = true;
    int batchIndex = 1;
    int batchTotal = 1;
};

// The outcome of one image request: a non-empty `source` on success;
// otherwise `failure` holds the toast (the service's own message, else the
// caller's fallback: Outcome::failureText).
struct ImageResult
{
    QString source;
    QString failure;

    bool ok() const { return !source.isEmpty(); }
};

// Sends one image request and reads the image out of the reply; a reply
// without a usable picture (PictureCheck) fails with `fallback`. Awaited on the main thread; needs no
// model to outlive it.
QCoro::Task<ImageResult> requestImage(SessionClient client, QJsonObject body, QString fallback);
