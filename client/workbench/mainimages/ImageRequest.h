#pragma once

#include <QString>
#include <QStringList>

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
