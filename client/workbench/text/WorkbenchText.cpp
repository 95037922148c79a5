/*
 * Makes product names fit for file names and reads numbers strictly. The number readers return no
 * value instead of a substitute, so the caller decides what a bad input means.
 */
#include "workbench/text/WorkbenchText.h"

#include <cmath>
#include <limits>

namespace WorkbenchText {

QString exportNamePart(const QString &productName, int length)
{
    // Control characters and invisible format characters stay out of a file
    // name, line breaks included.
    QString name = TextRules::withoutControls(productName, TextRules::LineBreaks::Drop);
    name.replace(u'/', u'-');
    return leftGraphemes(name, length);
}

std::optional<int> intFromJson(const QJsonValue &value)
{
    // A number written as a JSON string is refused too, not converted.
    if (!value.isDouble())
        return std::nullopt;
    // Cut before the range check, so 2147483647.9 still passes as 2147483647. The check must come
    // before the cast, which is undefined for a value out of range.
    const double number = std::trunc(value.toDouble());
    if (!std::isfinite(number) || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}

std::optional<double> finiteFromJson(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<int> intFromDecimal(QStringView text)
{
    qsizetype at = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        ++at;
    }
    // Empty text, or a sign with nothing after it.
    if (at == text.size())
        return std::nullopt;
    qint64 number = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text.at(at).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        number = number * 10 + (c - u'0');
        // One above the largest int is let through, as "-2147483648" needs that magnitude;
        // "2147483648" is refused after the loop. Stopping here also keeps a long text from
        // overflowing the 64-bit number.
        if (number > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        number = -number;
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}

}
