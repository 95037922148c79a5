#pragma once

#include "core/TextRules.h"

#include <QJsonValue>
#include <QString>
#include <optional>

// Small text and number rules shared by the workbench's operations.
namespace WorkbenchText {

// The text without the characters that `strip` accepts at either end.
template<typename Strip>
QStringView trimmedBy(QStringView text, Strip strip)
{
    while (!text.isEmpty() && strip(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && strip(text.back()))
        text.chop(1);
    return text;
}

// Removes spaces, tabs and the other Unicode space separators from both ends;
// line breaks stay.
using TextRules::trimSpaces;

// The first `count` characters as the user sees them (grapheme clusters).
using TextRules::leftGraphemes;

// The longest start of `text` whose UTF-8 form fits in `bytes` bytes.
using TextRules::leftUtf8Bytes;

// A product name fit for a file name: control characters and invisible format
// characters go (line breaks included), "/" becomes "-", then the first
// `length` characters (graphemes).
QString exportNamePart(const QString &productName, int length);

// A whole number read from outside (the draft, a service reply): a finite JSON
// number, cut toward zero, inside the range of int. Anything else is no number.
std::optional<int> intFromJson(const QJsonValue &value);

// A finite JSON number; anything else is no number.
std::optional<double> finiteFromJson(const QJsonValue &value);

// A strict decimal integer text: an optional sign and ASCII digits only, inside
// the range of int.
std::optional<int> intFromDecimal(QStringView text);

}
