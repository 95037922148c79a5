// The main-image canvas: which shot and which photo are shown, and which
// picture the card shows.

#include "workbench/mainimages/MainImageTool.h"

#include "workbench/product/WorkbenchProduct.h"

// The views are handed what the product's views get: a picture's text, or an
// empty text while it is being made (WorkbenchProduct).

namespace {

const ImageSource *refPhoto(const WorkbenchProduct &product)
{
    const QList<ImageSource> &photos = product.photos();
    const int index = product.refIndex();
    return index >= 0 && index < photos.size() ? &photos.at(index) : nullptr;
}

const ImageSource *activeResult(const WorkbenchProduct &product)
{
    const QMap<int, GenImage> &generated = product.generated();
    const auto found = generated.constFind(product.activeShot());
    return found == generated.cend() ? nullptr : &found->src;
}

// The picture the canvas card shows: the reference photo in material mode,
// else the active shot's result, or the photo while the shot has none.
const ImageSource *canvasPicture(const WorkbenchProduct &product)
{
    if (product.canvasMode() == QLatin1String("material"))
        return refPhoto(product);
    const ImageSource *result = activeResult(product);
    return result && !result->isEmpty() ? result : refPhoto(product);
}

QString shown(const ImageSource *source)
{
    return source ? source->text() : QString();
}

}

QString MainImageTool::refSrc() const
{
    return shown(refPhoto(m_product));
}

QString MainImageTool::resultSrc() const
{
    return shown(activeResult(m_product));
}

QString MainImageTool::canvasSrc() const
{
    return shown(canvasPicture(m_product));
}

bool MainImageTool::canvasHasPicture() const
{
    const ImageSource *picture = canvasPicture(m_product);
    return picture && !picture->isEmpty();
}

void MainImageTool::selectShot(int index)
{
    const QMap<int, GenImage> &generated = m_product.generated();
    const auto found = generated.constFind(index);
    const bool hasResult = found != generated.cend() && !found->src.isEmpty();
    m_product.setActiveShot(index);
    m_product.setCanvasMode(hasResult ? QStringLiteral("result") : QStringLiteral("material"));
}

void MainImageTool::selectRef(int index)
{
    if (index < 0 || index >= m_product.photos().size())
        return;
    m_product.setRefIndex(index);
    m_product.setCompareMode(QStringLiteral("before"));
    m_product.setCanvasMode(QStringLiteral("material"));
}
