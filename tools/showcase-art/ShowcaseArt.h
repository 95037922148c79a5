#pragma once

#include <QImage>
#include <QSize>

// The two showcase pictures of the sign-in page: the same insulated bottle,
// once as a seller's quick photo on a desk and once as a finished
// marketplace main image.
namespace ShowcaseArt {

QImage renderBefore(QSize size);
QImage renderAfter(QSize size);

}
