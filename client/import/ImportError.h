#pragma once

#include <QString>

// The failure of one product-selection sheet. `msg` is shown to the user as it
// stands, so every message is a complete sentence of the client's own.
struct ImportError
{
    QString msg;

    QString errorDescription() const { return msg; }
};
