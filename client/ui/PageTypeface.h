#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The pages' typeface. Latin letters, digits and punctuation come from a Latin
// face, and everything it lacks (Chinese, full-width punctuation) from the
// CJK face, the way a desktop pairs its interface font with a CJK fallback:
// a CJK face draws " · " and other Latin punctuation full-width. Qt falls back
// character by character through a family's substitutes, so the CJK face is
// installed as the Latin family's substitute the first time QML asks for the
// family (Theme.fontFamily). Without the Latin face on the machine Qt takes
// the substitute for everything.
class PageTypeface : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)

public:
    explicit PageTypeface(QObject *parent = nullptr);

    // The family every text of the pages names (fonts-urw-base35).
    static QString family() { return QStringLiteral("Nimbus Sans"); }
    // Its fallback for every character it lacks (fonts-noto-cjk).
    static QString cjkFamily() { return QStringLiteral("Noto Sans CJK SC"); }

    // Installs the fallback; later calls do nothing.
    static void install();
};
