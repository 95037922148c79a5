/*
 * Two independent rules over a collected product's texts, neither keeping state between calls: one
 * tests for a short name before a colon, the other reduces a long title to one short piece.
 */
#include "workbench/text/CollectedText.h"

#include "core/TextRules.h"
#include "workbench/text/WorkbenchText.h"

#include <QRegularExpression>

bool CollectedText::isAttributeLine(const QString &point)
{
    // A name of 1 to 10 characters, none a colon, then ":" or "：".
    qsizetype colon = -1;
    for (qsizetype i = 0; i < point.size(); ++i) {
        if (point.at(i) == u':' || point.at(i) == u'：') {
            colon = i;
            break;
        }
    }
    // Position 0 means an empty name, -1 no colon at all; both fail.
    if (colon <= 0)
        return false;
    return TextRules::graphemeCount(point.left(colon)) <= 10;
}

QString CollectedText::shortTitle(const QString &title)
{
    static const QRegularExpression squareBrackets(QStringLiteral("【[^】]*】"));
    static const QRegularExpression plainBrackets(QStringLiteral("\\[[^\\]]*\\]"));
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression separators(QStringLiteral("[，,｜|/]"));

    QString text = title;
    text.remove(squareBrackets);
    text.remove(plainBrackets);
    text.replace(whiteSpace, QStringLiteral(" "));
    text = WorkbenchText::trimSpaces(text);
    QString piece = text;
    // "【新品】麦秆碗，大号" has become "麦秆碗，大号" by now, and its first piece "麦秆碗" is taken. A leading
    // separator gives an empty part, which is skipped.
    for (const QString &part : text.split(separators)) {
        if (!part.isEmpty()) {
            piece = part;
            break;
        }
    }
    const QString cut = WorkbenchText::leftGraphemes(piece, 16);
    return cut.isEmpty() ? QStringLiteral("采集商品") : cut;
}
