#pragma once

#include "import/ImportFilePicker.h"

// The open dialog of the sheet import: several files, .xlsx, .txt and .csv,
// confirmed with "导入选品表". Modal over the active window.
class DialogImportFilePicker : public ImportFilePicker
{
    Q_OBJECT

public:
    using ImportFilePicker::ImportFilePicker;

    std::optional<QStringList> pickSheets() override;
};
