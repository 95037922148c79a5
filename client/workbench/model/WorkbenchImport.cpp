// The workbench's sheet import: pick sheets, read each with its reader, merge
// the rows into the product list, open the list, report and save the draft.

#include "core/FileDialogs.h"
#include "import/ImportParser.h"
#include "workbench/model/WorkbenchModel.h"

#include <QPointer>

void WorkbenchModel::importProducts()
{
    FileDialogs::OpenRequest request;
    request.title = QStringLiteral("导入选品表");
    request.nameFilter = QStringLiteral("选品表 (*.xlsx *.txt *.csv)");
    request.acceptLabel = QStringLiteral("导入选品表");
    request.multiple = true;
    const QPointer<WorkbenchModel> self(this);
    const std::optional<QStringList> files = FileDialogs::current().openFiles(request);
    if (!self || !files)
        return;

    // All picked files together stay within one budget: a run never holds more
    // than the limit of sheet bytes, however many files were picked.
    ImportParser::ReadBudget budget;
    if (m_importByteLimit)
        budget.limit = *m_importByteLimit;
    // Rows merge into the list as they are read; a sheet that fails gives none.
    ImportParser::ProductMerge merge(m_tools->productList()->rows());
    QString kept; // the first failed sheet's message
    for (const QString &path : *files) {
        try {
            if (ImportParser::parseFile(path, budget, merge))
                merge.keep();
            else
                merge.takeBack();
        } catch (const ImportError &error) {
            merge.takeBack();
            if (kept.isEmpty())
                kept = error.msg;
        } catch (...) {
            merge.takeBack();
            if (kept.isEmpty())
                kept = QStringLiteral("解析失败");
        }
    }

    if (merge.keptRows() == 0) {
        setToast(kept.isEmpty() ? ImportParser::noRowsMessage() : kept);
        return;
    }

    const ImportParser::MergeResult merged = merge.take();
    // Rows only added keep the list's rows as they are, so they join it at its
    // end; an update of a row already listed gives the list anew.
    if (merged.updated == 0)
        m_tools->productList()->append(merged.list.sliced(m_tools->productList()->count()));
    else
        m_tools->productList()->reset(merged.list);
    setProductListOpen(true);
    QString toast = QStringLiteral("已导入 %1 个新产品").arg(merged.added);
    if (merged.updated > 0)
        toast += QStringLiteral("，更新 %1 个").arg(merged.updated);
    if (!kept.isEmpty())
        toast += u'；' + kept;
    setToast(toast);
    saveDraftToDisk();
}
