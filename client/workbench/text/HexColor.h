#pragma once

#include <QColor>
#include <QString>

// An opaque sRGB colour from a colour text such as "#FFF8EF". Never fails:
// "#" and blanks are trimmed from both ends, the rest is read as a hexadecimal
// number (white space before it skipped, an optional 0x or 0X prefix, digits of
// either case up to the first other character; nothing readable is 0, a number
// too large for 64 bits reads as all ones), and its bits 16–23, 8–15 and 0–7
// are red, green and blue. "#FFF" is the number 0xFFF, not a short form.
QColor colorFromHex(const QString &text);
