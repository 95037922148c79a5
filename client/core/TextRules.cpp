/*
 * Trims, measures, cuts and cleans text, and prints JSON numbers in decimal. The trimming looks at
 * single UTF-16 units, the cuts walk grapheme boundaries with a QTextBoundaryFinder, and
 * withoutControls joins surrogate pairs into code points before asking isLineBreak and
 * isControlOrFormat. No function keeps state between calls.
 */
#include "core/TextRules.h"

#include <QLocale>
#include <QTextBoundaryFinder>

#include <cmath>

namespace TextRules {

bool isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView trimSpaces(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text[begin]))
        ++begin;
    // Bounded by begin, so a text of spaces alone, already used up by the first loop, ends as an
    // empty view.
    while (end > begin && isSpaceOrTab(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString trimSpaces(const QString &text)
{
    const QStringView trimmed = trimSpaces(QStringView(text));
    // Text with nothing to trim is returned as the same implicitly shared QString, without a new
    // allocation.
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString leftGraphemes(const QString &text, qsizetype count)
{
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    while (finder.toNextBoundary() != -1) {
        if (++taken == count)
            return text.left(finder.position());
    }
    // The text holds fewer clusters than asked for, so all of it is returned.
    return text;
}

QString leftUtf8Bytes(const QString &text, qsizetype bytes)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype fits = 0;
    qsizetype used = 0;
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        // Sizes add up cluster by cluster: "é中" with a limit of 4 reaches 2, then 5, so the cut
        // falls after "é".
        used += QStringView(text).mid(start, finder.position() - start).toUtf8().size();
        if (used > bytes)
            break;
        start = fits = finder.position();
    }
    return text.left(fits);
}

bool isControlOrFormat(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

bool isLineBreak(char32_t c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

QString withoutControls(QStringView text, LineBreaks breaks)
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype at = i;
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        // A lone surrogate passes as its own value; its category is neither control nor format, so
        // it is kept.
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        i += pair ? 2 : 1;
        const bool breaksLine = isLineBreak(c) || c == u'\t';
        if (!breaksLine && !isControlOrFormat(c)) {
            kept.append(text.sliced(at, i - at));
            continue;
        }
        if (breaks == LineBreaks::Drop)
            continue;
        // CR LF is one line break.
        if (c == u'\r' && i < text.size() && text[i] == u'\n')
            continue;
        // Only breaks and tabs leave a space; a zero-width character between two letters vanishes
        // and the letters join.
        if (breaksLine)
            kept.append(u' ');
    }
    return kept;
}

QString numberText(double value)
{
    if (std::isfinite(value) && std::trunc(value) == value) {
        if (value == 0) // -0 too
            return QStringLiteral("0");
        // The shortest digits that read back as this number (those the JSON
        // text most likely held: 1e23, not the double's 99999999999999991611392),
        // then zeros up to the decimal point.
        const QString scientific = QString::number(value, 'e', QLocale::FloatingPointShortest);
        const qsizetype e = scientific.indexOf(u'e');
        QString digits = scientific.left(e);
        digits.remove(u'.');
        const bool negative = digits.startsWith(u'-');
        if (negative)
            digits.remove(0, 1);
        // 1500 is "1.5e+03": digits "15" and exponent 3 give 3 + 1 - 2 = 2 zeros. For 123 the
        // count is 0.
        const int exponent = scientific.mid(e + 1).toInt();
        return (negative ? QStringLiteral("-") : QString()) + digits
            + QString(qMax<qsizetype>(0, exponent + 1 - digits.size()), u'0');
    }
    // Fractions end here, and so do infinities and NaN, which fail the isfinite test.
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

}
