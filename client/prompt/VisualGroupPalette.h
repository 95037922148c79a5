#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration/qqmlintegration.h>

// One visual group of a shop preset as the group list and the matcher give it:
// its key within the preset and its display name.
struct VisualGroup
{
    Q_GADGET
    QML_VALUE_TYPE(visualGroup)
    Q_PROPERTY(QString key MEMBER key CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)

public:
    QString key;
    QString name;

    friend bool operator==(const VisualGroup &, const VisualGroup &) = default;
};

// The colours of one visual group, as the prompt templates write them: each of
// base, main, accent and text is free text that holds a colour written as "#"
// and six hexadecimal digits (or is empty).
struct VisualGroupPalette
{
    Q_GADGET
    QML_VALUE_TYPE(visualGroupPalette)
    Q_PROPERTY(QString key MEMBER key CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString base MEMBER base CONSTANT)
    Q_PROPERTY(QString main MEMBER main CONSTANT)
    Q_PROPERTY(QString accent MEMBER accent CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QStringList swatchHexes READ swatchHexes CONSTANT)

public:
    QString key;
    QString name;
    QString base;
    QString main;
    QString accent;
    QString text;

    // The first "#RRGGBB" in `text`, letters as found; "#EDE6DB" when there is none.
    static QString firstHex(const QString &text);

    // firstHex of base, main, accent and text in that order, empty fields left out
    // (0 to 4 entries; a field without a colour code gives "#EDE6DB").
    QStringList swatchHexes() const;

    friend bool operator==(const VisualGroupPalette &, const VisualGroupPalette &) = default;
};

Q_DECLARE_METATYPE(VisualGroup)
Q_DECLARE_METATYPE(VisualGroupPalette)
