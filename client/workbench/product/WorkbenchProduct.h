#pragma once

#include "workbench/product/WorkbenchRecords.h"
#include "workbench/product/WorkbenchSnapshot.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class ShopSettings;

// The product being worked on: its texts, photos and main images and how its
// canvas was left, the fields one snapshot holds. Switching products stores
// these in the snapshot of the product left (capture) and puts those of the
// product opened in their place (restore); the draft keeps them the same way.
//
// Every setter stores the value and then announces it, also when it is
// unchanged; while a Batch lives the announcements wait for its end (below).
// Views write only the texts a person types (the properties with
// WRITE) and the canvas's slider; the rest changes through the tools.
//
// The photos and main images are image sources shared with the snapshots and
// the draft, nothing copied. Views are handed texts: a source restored from a
// snapshot that holds it as bytes gets its text made on a worker thread, and
// until then the views see an empty source in its place (the C++ accessors
// always give the whole source).
//
// The main images are made for the shot set the shop settings choose (the
// marketplace and the preset), so those two go into a snapshot with them and
// come back into the shop settings on restore: a set is never shown, exported
// or named under another marketplace's shots.
class WorkbenchProduct : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The product belongs to the workbench page.")

    Q_PROPERTY(QString productName READ productName WRITE setProductName NOTIFY productNameChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString subtitle READ subtitle WRITE setSubtitle NOTIFY subtitleChanged)
    Q_PROPERTY(QString pointsText READ pointsText WRITE setPointsText NOTIFY pointsTextChanged)
    // The selling points: pointsText cut at line breaks and list marks, trimmed, blanks left out.
    Q_PROPERTY(QStringList points READ points NOTIFY pointsChanged)
    Q_PROPERTY(QString proof READ proof NOTIFY proofChanged)
    Q_PROPERTY(QString category READ category NOTIFY categoryChanged)
    Q_PROPERTY(QString linkGroup READ linkGroup NOTIFY linkGroupChanged)
    Q_PROPERTY(QStringList uploaded READ uploadedView NOTIFY uploadedChanged)
    Q_PROPERTY(int refIndex READ refIndex NOTIFY refIndexChanged)
    Q_PROPERTY(QVariantMap generated READ generatedView NOTIFY generatedChanged)
    Q_PROPERTY(QList<int> newShots READ newShotsView NOTIFY newShotsChanged)
    Q_PROPERTY(int activeShot READ activeShot NOTIFY activeShotChanged)
    Q_PROPERTY(QString compareMode READ compareMode NOTIFY compareModeChanged)
    Q_PROPERTY(QString canvasMode READ canvasMode WRITE setCanvasMode NOTIFY canvasModeChanged)
    Q_PROPERTY(double sliderPct READ sliderPct WRITE setSliderPct NOTIFY sliderPctChanged)
    Q_PROPERTY(QString productVideoUrl READ productVideoUrl NOTIFY productVideoUrlChanged)

public:
    // `shop` holds the settings that choose the shot set its main images are for.
    explicit WorkbenchProduct(ShopSettings &shop, QObject *parent = nullptr);

    // Fields set together, as one change: while a batch lives every setter
    // stores its value at once, and when the outermost batch ends each field
    // set is announced once, in the order of the properties above. The page's
    // bindings and whatever follows the product then see the new product
    // whole, once, never the halfway states between its fields (a canvas
    // that follows the photos, the reference and the canvas mode changes
    // once, not three times).
    class Batch
    {
    public:
        explicit Batch(WorkbenchProduct &product);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        WorkbenchProduct &m_product;
    };

    const QString &productName() const { return m_productName; }
    const QString &title() const { return m_title; }
    const QString &subtitle() const { return m_subtitle; }
    const QString &pointsText() const { return m_pointsText; }
    QStringList points() const;
    const QString &proof() const { return m_proof; }
    const QString &category() const { return m_category; }
    const QString &linkGroup() const { return m_linkGroup; }
    // The photos as texts (each made from its bytes where it has no text yet).
    QStringList uploaded() const { return ImageSource::textsOf(m_uploaded); }
    const QList<ImageSource> &photos() const { return m_uploaded; }
    // What views show of the photos: each one's text, or an empty text while it is being made.
    QStringList uploadedView() const;
    int refIndex() const { return m_refIndex; }
    const QMap<int, GenImage> &generated() const { return m_generated; }
    QVariantMap generatedView() const;
    const QSet<int> &newShots() const { return m_newShots; }
    QList<int> newShotsView() const;
    int activeShot() const { return m_activeShot; }
    const QString &compareMode() const { return m_compareMode; }
    const QString &canvasMode() const { return m_canvasMode; }
    double sliderPct() const { return m_sliderPct; }
    const QString &productVideoUrl() const { return m_productVideoUrl; }

    void setProductName(QString value);
    void setTitle(QString value);
    void setSubtitle(QString value);
    void setPointsText(QString value);
    void setProof(QString value);
    void setCategory(QString value);
    void setLinkGroup(QString value);
    void setUploaded(const QStringList &value) { setPhotos(ImageSource::listOf(value)); }
    void setPhotos(QList<ImageSource> value);
    void setRefIndex(int value);
    void setGenerated(QMap<int, GenImage> value);
    void setNewShots(QSet<int> value);
    void setActiveShot(int value);
    void setCompareMode(QString value);
    void setCanvasMode(QString value);
    void setSliderPct(double value);
    void setProductVideoUrl(QString value);

    // The whole source of main image `shot` (the empty text where there is
    // none), and whether the last run made it: the one place for the tools and
    // the page. Views read `generated` and `newShots`, which follow every change
    // and hold an empty source while its text is being made.
    QString generatedSource(int shot) const { return m_generated.value(shot).src.toString(); }
    bool isNewShot(int shot) const { return m_newShots.contains(shot); }

    // The fields as one snapshot, and back: restore sets each, in one batch.
    // Neither copies or converts a picture: the snapshot shares them.
    WorkbenchSnapshot capture() const;
    void restore(const WorkbenchSnapshot &snapshot);
    // Whether texts for the views are still being made from sources held as bytes.
    bool makingTexts() const { return !m_coming.isEmpty(); }

signals:
    void productNameChanged();
    void titleChanged();
    void subtitleChanged();
    void pointsTextChanged();
    void pointsChanged();
    void proofChanged();
    void categoryChanged();
    void linkGroupChanged();
    void uploadedChanged();
    void refIndexChanged();
    void generatedChanged();
    void newShotsChanged();
    void activeShotChanged();
    void compareModeChanged();
    void canvasModeChanged();
    void sliderPctChanged();
    void productVideoUrlChanged();

private:
    // The fields in the order they are announced at the end of a batch.
    enum class Field : quint8 {
        ProductName,
        Title,
        Subtitle,
        PointsText,
        Proof,
        Category,
        LinkGroup,
        Uploaded,
        RefIndex,
        Generated,
        NewShots,
        ActiveShot,
        CompareMode,
        CanvasMode,
        SliderPct,
        ProductVideoUrl,
        Count
    };
    // Announces `field` now, or at the end of the batch under way.
    void announce(Field field);
    void endBatch();

    // Has a worker make the texts of the sources held as bytes alone; they
    // are put beside the bytes when they come, and announced.
    void makeTexts();
    void takeTexts(const QList<QByteArray> &bytes, const QList<QString> &texts);

    ShopSettings &m_shop;
    QList<QByteArray> m_coming; // the bytes whose texts a worker is making
    int m_batches = 0; // the batches under way
    quint32 m_unannounced = 0; // a bit for each Field set in them
    QString m_productName = QStringLiteral("宝宝游戏围栏 婴儿爬行护栏");
    QString m_title = QStringLiteral("宝宝专属活动区");
    QString m_subtitle = QStringLiteral("宽敞空间 安心陪伴");
    QString m_pointsText = QStringLiteral("透气网布\n加固连接\n可视陪伴");
    QString m_proof;
    QString m_category = QStringLiteral("baby");
    QString m_linkGroup;
    QList<ImageSource> m_uploaded;
    int m_refIndex = 0;
    QMap<int, GenImage> m_generated;
    QSet<int> m_newShots;
    int m_activeShot = 0;
    QString m_compareMode = QStringLiteral("before");
    QString m_canvasMode = QStringLiteral("result");
    double m_sliderPct = 50.0;
    QString m_productVideoUrl;
};
