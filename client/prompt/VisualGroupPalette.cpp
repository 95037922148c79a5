/*
 * Finds colour codes in free text with one unanchored pattern, built once and shared by all calls;
 * only six digits are taken, so "#A1B2C3FF" gives "#A1B2C3".
 */
#include "prompt/VisualGroupPalette.h"

#include <QRegularExpression>

QString VisualGroupPalette::firstHex(const QString &text)
{
    static const QRegularExpression colourCode(QStringLiteral("#[0-9A-Fa-f]{6}"));
    const QRegularExpressionMatch match = colourCode.match(text);
    return match.hasMatch() ? match.captured() : QStringLiteral("#EDE6DB");
}

QStringList VisualGroupPalette::swatchHexes() const
{
    QStringList hexes;
    for (const QString *field : {&base, &main, &accent, &text}) {
        if (!field->isEmpty())
            hexes.append(firstHex(*field));
    }
    return hexes;
}
