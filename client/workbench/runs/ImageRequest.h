#pragma once

#include "service/SignedInSession.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QCoroTask>

// What one generated image asks of the prompt scripts beyond the keys every
// prompt context copies from the settings, the product and the main-image
// tool's reference settings. PromptContext::buildCtxRaw adds those and makes
// the 21 keys; a new key goes here, there, into the script and its test.
//
//     const QVariantMap context = prompts.buildCtxRaw({.shotKey = shot.key, .shotSub = shot.sub,
//                                                      .withText = true, .ratio = QStringLiteral("3:4"),
//                                                      .refName = prompts.referenceName()});
struct PromptRequest
{
    QString shotKey; // "shotKey"; "selling" also sets "isSellingPointShot"
    QString shotSub; // "shotSub"
    bool withText = true; // "withText"
    QString custom; // "custom": the seller's own words for this image
    bool hasAnchor = false; // "hasStyleAnchor": an earlier image of the set goes along
    QString ratio; // "mainRatio"
    QString refName; // "refName"
};

// What one image generator puts into the image request body beyond the fields
// every request copies from the settings and the product ("refStrength",
// "platform", "category", "productName"). PromptContext::imagePayload adds
// those, imageRequestBody makes the twelve keys the body's text and
// sendImageBody sends it once the run has passed the till
// (RunServices::mayStillSend), with no co_await between:
//
//     ImageRequest request;
//     request.prompt = prompt;
//     request.referenceImages = prompts.referenceImages();
//     request.referenceImage = request.referenceImages.value(0);
//     request.ratio = QStringLiteral("3:4");
//     request.outputType = QStringLiteral("poster");
//     auto making = imageRequestBody(prompts.imagePayload(request));
//     QByteArray body = co_await std::move(making);
//     co_await services.replaceAnswered();
//     if (!guard.alive() || !services.mayStillSend(true))
//         co_return; // nothing sent
//     const ImageResult image = co_await requestImage(client, std::move(body), failure);
struct ImageRequest
{
    QString prompt;
    QString referenceImage; // "referenceImage"
    QStringList referenceImages; // "referenceImages", sent as given
    QString ratio; // "1:1" or "3:4"
    QString outputType; // "main", "sku", "poster", "detail"
    bool withText = true;
    int batchIndex = 1;
    int batchTotal = 1;
};

// The whole body of one image request: the generator's part and the fields of
// the settings and the product as they were when it was made (PromptContext). A plain value sharing its texts (the
// photos among them), so it is handed to a worker without a copy.
struct ImagePayload
{
    ImageRequest request;
    int refStrength = 0;
    QString platform;
    QString category;
    QString productName;

    // The twelve keys.
    QJsonObject toJson() const;
    // The request's body: the compact JSON text of toJson(), byte for byte
    // as QJsonDocument writes it, written straight into one buffer of its
    // final size. Building the object and writing it out would copy each
    // photo (megabytes of Base64, twice in every body) some five times over.
    // Pure work on the values: run it on a worker thread.
    QByteArray toJsonText() const;
};

// The body of one image request: the compact JSON text of `payload`, made on
// a worker thread (photos of megabytes in it); the main thread only waits.
QCoro::Task<QByteArray> imageRequestBody(ImagePayload payload);

// Sends a body imageRequestBody made, at once, and gives the image source of
// its reply (empty when the reply names none: JsonReply::imageSrc); throws as
// BackendClient::generateImage does. The source (a picture of megabytes) is
// read out of the reply on a worker thread.
QCoro::Task<QString> sendImageBody(BackendClient client, QByteArray body);

// The outcome of one image request: a non-empty `source` on success;
// otherwise `failure` holds the toast (the service's own message, else the
// caller's fallback: Outcome::failureText).
struct ImageResult
{
    QString source;
    QString failure;

    bool ok() const { return !source.isEmpty(); }
};

// Sends one image request's body (sendImageBody) and reads the image out of
// the reply; a reply without a usable picture (PictureCheck) fails with
// `fallback`. Awaited on the main thread; needs no model to outlive it.
QCoro::Task<ImageResult> requestImage(BackendClient client, QByteArray body, QString fallback);
