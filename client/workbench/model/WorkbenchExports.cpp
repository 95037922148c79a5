// What the exports of the workbench's results share on the page: the product
// name fit for a file name, and what every export shows when it is done.

#include "core/DesktopServices.h"
#include "workbench/model/WorkbenchModel.h"
#include "workbench/text/WorkbenchText.h"

#include <QPointer>

QString WorkbenchModel::exportNamePart(int length) const
{
    return WorkbenchText::exportNamePart(m_product->productName(), length);
}

void WorkbenchModel::showExported(const QString &doneText, const QString &path, bool folder)
{
    setToast(doneText);
    const auto failed = [self = QPointer<WorkbenchModel>(this), doneText, path, folder] {
        if (!self)
            return;
        DesktopServices::current().copyText(path);
        self->setToast(doneText + (folder ? QStringLiteral(" · 无法打开文件夹，路径已复制：")
                                          : QStringLiteral(" · 无法打开文件管理器，路径已复制："))
                       + path);
    };
    if (folder)
        DesktopServices::current().openFolder(path, failed);
    else
        DesktopServices::current().revealFile(path, failed);
}
