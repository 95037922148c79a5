/*
 * Fills one video history record, moving its by-value strings into the fields.
 */
#include "workbench/video/VideoRecords.h"

// Parameters hide the fields here: code in the body would read moved-from strings under these
// names.
ProductVideo::ProductVideo(QString id, QString offerId, QString name, QString url, QString aspect, QString timeLabel,
                           bool isSource)
    : id(std::move(id))
    , offerId(std::move(offerId))
    , name(std::move(name))
    , url(std::move(url))
    , aspect(std::move(aspect))
    , timeLabel(std::move(timeLabel))
    , isSource(isSource)
{
}
