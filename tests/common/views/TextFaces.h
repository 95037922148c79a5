#pragma once

// Which font faces draw a text of the pages.

#include <QFont>
#include <QGlyphRun>
#include <QQuickItem>
#include <QRawFont>
#include <QStringList>
#include <QTextLayout>

namespace TextFaces {

// The families of the faces that draw `part` (its first occurrence) of `text`
// set in `font`, as Qt lays the whole text out.
inline QStringList of(const QFont &font, const QString &text, const QString &part)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun &run : layout.glyphRuns(int(text.indexOf(part)), int(part.size())))
        families << run.rawFont().familyName();
    families.removeDuplicates();
    return families;
}

// The first text item at or under `from` whose text is exactly `text`.
inline QQuickItem *textItem(QQuickItem *from, const QString &text)
{
    if (from->inherits("QQuickText") && from->property("text").toString() == text)
        return from;
    for (QQuickItem *child : from->childItems())
        if (QQuickItem *found = textItem(child, text))
            return found;
    return nullptr;
}

}
