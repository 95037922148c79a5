/*
 * Trims spaces and tabs from both ends of a text and writes numbers as locale-independent text.
 */
#include "app/TextRules.h"

#include <QLocale>

#include <cmath>

namespace TextRules {

bool isSpaceOrTab(QChar c)
{
    // Separator_Space also takes in the no-break and ideographic spaces, but no line feed, so
    // trimming stops at one.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView trimSpaces(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text[begin]))
        ++begin;
    while (end > begin && isSpaceOrTab(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString trimSpaces(const QString &text)
{
    const QStringView trimmed = trimSpaces(QStringView(text));
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

QString numberText(double value)
{
    // 1e21 gives all 22 digits without an exponent; 1.5, infinity and NaN go to the locale call
    // below.
    if (std::isfinite(value) && std::trunc(value) == value) {
        // 'f' with no fraction writes every digit of the double's value; -0
        // reads as 0.
        return value == 0 ? QStringLiteral("0") : QString::number(value, 'f', 0);
    }
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

}
