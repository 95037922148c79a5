#pragma once

#include <QObject>
#include <QStringList>
#include <optional>

// Asks the user for product-selection sheets to import. The workbench model owns
// its picker; tests hand in one that answers without a dialog.
class ImportFilePicker : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The chosen files in the order the dialog lists them, or nothing when the
    // user cancels.
    virtual std::optional<QStringList> pickSheets() = 0;
};
