/*
 * Turns a colour text into a number and the number into a colour. The text is trimmed first, then
 * read digit by digit until something is no hexadecimal digit; unreadable input ends as 0, which
 * is black.
 */
#include "workbench/text/HexColor.h"

#include "workbench/text/WorkbenchText.h"

#include <limits>

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

quint64 scanHex(QStringView text)
{
    qsizetype at = 0;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    // The prefix is skipped only when a digit follows it; otherwise the 0 is read and the x ends
    // the number.
    if (at + 2 < text.size() && text.at(at) == QLatin1Char('0')
        && (text.at(at + 1) == QLatin1Char('x') || text.at(at + 1) == QLatin1Char('X'))
        && hexDigit(text.at(at + 2)) >= 0)
        at += 2;
    quint64 number = 0;
    for (; at < text.size(); ++at) {
        const int digit = hexDigit(text.at(at));
        if (digit < 0)
            break;
        // Above this bound the shift would lose the top bits. Once at the maximum, the number
        // stays there for each further digit.
        if (number > (std::numeric_limits<quint64>::max() >> 4))
            number = std::numeric_limits<quint64>::max();
        else
            number = (number << 4) | quint64(digit);
    }
    return number;
}

}

QColor colorFromHex(const QString &text)
{
    const quint64 number =
        scanHex(WorkbenchText::trimmedBy(text, [](QChar c) { return c == QLatin1Char('#') || c == QLatin1Char(' '); }));
    // "#FFF8EF" gives 255, 248, 239; "#FFF" gives 0, 15, 255. Bits above 23 are ignored.
    return QColor::fromRgb(int((number >> 16) & 0xFF), int((number >> 8) & 0xFF), int(number & 0xFF));
}
