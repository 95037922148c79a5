#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

class WorkbenchModel;

// The images the workbench asks prompts for, over every setting that changes
// a prompt: each shot of the three main-image sets, each detail-page module,
// each poster style and the white-background SKU image, on every platform (and
// one the scripts do not know), in every aspect ratio, with text on and off,
// with the shop preset on and off, with and without a style anchor, with the
// TikTok creator look on and off, for a handful of sample products.
struct PromptCase
{
    enum class Image { MainShot, DetailModule, Poster, Sku };

    Image image = Image::MainShot;
    QString key; // shot or module key; the poster style's key
    QString sub; // shot sub-title, module title or poster style name
    QString platform;
    QString ratio;
    bool withText = true;
    bool preset = true;
    bool anchor = false;
    bool ugc = false;
    QString product; // key of a sample product

    // One line naming the case, e.g. "taobao · 3:4 · text · preset · detailSize 尺寸图 · playpen".
    QString label() const;
    // True for the platforms whose prompts are in English.
    bool english() const { return platform == QLatin1String("tiktok"); }
};

// A product as the seller typed it into the workbench.
struct PromptProduct
{
    QString key;
    QString productName;
    QString title;
    QString subtitle;
    QString pointsText;
    QString proof;
    QString category;
    QString extra; // the seller's own requirement for the main images and the poster
};

namespace PromptCases {

// The sample products: a Chinese product with short copy, the same in
// English, one with no copy at all, and one whose texts are too long to
// letter and hold emoji, brackets and figures, with a requirement of its own.
const QList<PromptProduct> &products();

// Every combination, in a fixed order.
QList<PromptCase> all();

// The prompt context the workbench builds for the case: `model` is set to the
// case's product and settings, then asked for the context the way the
// image's generator asks for it.
QVariantMap context(WorkbenchModel &model, const PromptCase &promptCase);

}
