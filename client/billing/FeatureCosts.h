#pragma once

#include <QtGlobal>

#include <cstddef>
#include <iterator>

// What each feature costs, in points: the table the billing page shows
// (BillingModel::costs) and the one the stand-in service charges by, so that
// the demo a newcomer runs charges what the page says, under the same names.
// A header of data alone: the stand-in, which links nothing of the client,
// includes it.
namespace FeatureCosts {

// What a charge is made for, in the order the page lists them.
enum class Feature {
    MainImage, // one platform main image
    SkuImage, // one white-background SKU image
    Poster, // one campaign poster
    DetailModule, // one module picture of the detail page
    Video, // one product video (its script and first frame sent as one task)
    Copy, // the listing copy, Chinese or English
    DetailPlan, // the AI plan of the detail page
    ExportPackage, // an export of what was made
};

struct Cost
{
    Feature feature;
    const char16_t *name; // as the page shows it and the points ledger names a charge
    qint64 points; // per use; 0 is free
};

inline constexpr Cost table[] = {
    {Feature::MainImage, u"平台主图 / 张", 10}, {Feature::SkuImage, u"SKU 白底 / 张", 10},
    {Feature::Poster, u"活动海报", 15},         {Feature::DetailModule, u"详情页 / 段", 15},
    {Feature::Video, u"带货视频脚本", 5},       {Feature::Copy, u"标题卖点", 2},
    {Feature::DetailPlan, u"详情 AI 规划", 3},  {Feature::ExportPackage, u"导出交付包", 0},
};

// The table's row for a feature.
constexpr const Cost &of(Feature feature)
{
    return table[std::size_t(feature)];
}

static_assert(
    [] {
        for (std::size_t i = 0; i < std::size(table); ++i) {
            if (table[i].feature != Feature(i))
                return false;
        }
        return true;
    }(),
    "the table lists each feature at its own place");

}
