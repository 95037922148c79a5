// What the exports of the workbench's results share on the page: the product
// name fit for a file name, and what every export shows when it is done.

#include "core/DesktopServices.h"
#include "workbench/model/WorkbenchModel.h"
#include "workbench/model/WorkbenchText.h"

#include <QPointer>

QString WorkbenchModel::exportNamePart(int length) const
{
    // Control characters and invisible format characters (bidi controls that
    // would show "A\u202Egnp.exe" as "Aexe.png", zero-width characters) stay out
    // of a file name.
    QString name;
    name.reserve(m_product->productName().size());
    const QStringView text(m_product->productName());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        const QChar::Category category = QChar::category(c);
        if (category != QChar::Other_Control && category != QChar::Other_Format)
            name.append(c == u'/' ? QStringView(u"-") : text.sliced(i, pair ? 2 : 1));
        i += pair ? 1 : 0;
    }
    return WorkbenchText::leftGraphemes(name, length);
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
