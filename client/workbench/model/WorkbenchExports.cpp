// What the exports of the workbench's results share on the page: the product
// name fit for a file name, and what every export shows when it is done.

#include "workbench/pictures/ExportFiles.h"
#include "workbench/model/WorkbenchModel.h"
#include "workbench/text/WorkbenchText.h"

#include <QPointer>

QString WorkbenchModel::exportNamePart(int length) const
{
    return WorkbenchText::exportNamePart(m_product->productName(), length);
}

void WorkbenchModel::showExported(const QString &doneText, const QString &path, bool folder)
{
    ExportFiles::showExported(*this, [this](const QString &text) { setToast(text); }, doneText, path, folder);
}
