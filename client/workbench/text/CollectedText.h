#pragma once

#include <QString>

// Texts of a collected product record, as the workbench takes them.
namespace CollectedText {

// Whether a selling point is an attribute line ("材质：天然麦秆"): a name of 1
// to 10 characters (graphemes), none a colon, then ":" or "：".
bool isAttributeLine(const QString &point);
// A short title from the product's full title: bracketed parts removed, white
// space made single, the first piece between separators ("，", ",", "｜", "|",
// "/") that is not empty, cut to 16 characters; "采集商品" when nothing is left.
QString shortTitle(const QString &title);

}
