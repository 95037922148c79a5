#pragma once

#include "workbench/product/WorkbenchRecords.h"
#include "workbench/runs/ImageRequest.h"
#include "workbench/runs/RunGuard.h"

#include <QCoroTask>

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class ShopSettings;
class WorkbenchProduct;

// The main-image tool's settings that go with every tool's prompt and image
// request: the reference strength, how the reference photo is kept, UGC for
// TikTok, and the seller's extra requirements.
struct MainImageSettings
{
    int refStrength = 0;
    KeepOption keep;
    bool tkUGC = false;
    QString customPrompt;
};

// What every tool's prompt context and image request body read: the shop
// settings, the product open and the main-image tool's reference settings, as
// they are when a run starts.
class PromptContext
{
public:
    PromptContext(const ShopSettings &shop, const WorkbenchProduct &product,
                  std::function<MainImageSettings()> mainSettings);

    // The main-image tool's settings as they are now.
    MainImageSettings mainSettings() const { return m_mainSettings(); }
    // The prompt context of one generated image (21 keys): `request` and what
    // every prompt copies from the settings and the product as they are now.
    QVariantMap buildCtxRaw(const PromptRequest &request) const;
    // The reference photo: the photo refIndex names, else the first; none
    // without photos.
    QStringList referenceImages() const;
    // The reference photos a run sends, each checked whole first (PhotoCheck,
    // on a worker; looked up when its upload, its collection or an earlier
    // run checked it), so that no point is spent on a photo cut short. The
    // seller may pick another photo meanwhile: that one is checked in its
    // turn, and the photos returned are those checked. Every tool that sends
    // the product's photos asks for them here before it sends anything.
    struct CheckedReferences
    {
        enum class Check {
            Whole, // every photo in `photos` decodes whole
            Broken, // one of them does not, or is too large to use: nothing is to be sent
            Gone, // the page went while they were checked
        };
        Check check = Check::Gone;
        QStringList photos;
    };
    QCoro::Task<CheckedReferences> checkedReferenceImages(RunGuard guard) const;
    // `photos` as they are, each checked whole (Gone when the page went
    // meanwhile): for a run that takes its photos, fields and prompt at the
    // press, so that what it sends is all of the product it is made for.
    static QCoro::Task<CheckedReferences::Check> checkWhole(QStringList photos, RunGuard guard);
    // What a run says when its reference photo is broken: `notMade` (主图,
    // 详情页, 活动海报) was not asked for.
    static QString unreadableReferenceText(const QString &notMade);
    // "参考图" + (refIndex + 1) while refIndex names a photo, else "上传产品图".
    QString referenceName() const;
    // The whole body of an image request: `request` and what every request
    // copies from the settings and the product as they are now; made into
    // JSON by imageRequestBody.
    ImagePayload imagePayload(const ImageRequest &request) const;

private:
    const ShopSettings &m_shop;
    const WorkbenchProduct &m_product;
    std::function<MainImageSettings()> m_mainSettings;
};
