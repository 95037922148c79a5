#pragma once

#include <QColor>
#include <QImage>
#include "ui/DrawnPicture.h"

#include <QUrl>
#include <QtQml/qqmlregistration.h>

// A picture that covers the whole item, keeping its proportions and cutting
// off what extends past the edges (centred), clipped to a rectangle whose
// left and right corners may be rounded. Without a readable picture the item
// is filled with `fallbackColor`.
class CoverPicture : public DrawnPicture
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY sourceChanged)
    Q_PROPERTY(QColor fallbackColor READ fallbackColor WRITE setFallbackColor NOTIFY lookChanged)
    Q_PROPERTY(qreal leftRadius READ leftRadius WRITE setLeftRadius NOTIFY lookChanged)
    Q_PROPERTY(qreal rightRadius READ rightRadius WRITE setRightRadius NOTIFY lookChanged)

public:
    explicit CoverPicture(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    bool hasPicture() const { return m_pictureSize.isValid() && !m_pictureSize.isEmpty(); }
    QColor fallbackColor() const { return m_fallbackColor; }
    void setFallbackColor(const QColor &color);
    qreal leftRadius() const { return m_leftRadius; }
    void setLeftRadius(qreal radius);
    qreal rightRadius() const { return m_rightRadius; }
    void setRightRadius(qreal radius);

signals:
    void sourceChanged();
    void lookChanged();

protected:
    QImage draw(QSize pixels, qreal ratio) override;

private:
    QImage decodeCovering(QSize pixels) const;

    QUrl m_source;
    QString m_path; // the picture's file (or resource) path
    QSize m_pictureSize; // its full size, invalid when it cannot be read
    QImage m_scaled; // the visible part at the item's pixel size
    QColor m_fallbackColor = Qt::lightGray;
    qreal m_leftRadius = 0;
    qreal m_rightRadius = 0;
};
