#pragma once

#include "service/SignedInSession.h"
#include "workbench/pictures/PictureOrigin.h"
#include "workbench/product/WorkbenchRecords.h"
#include "workbench/runs/ResultsOut.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

class PromptContext;
class RunLanding;
class RunServices;

// The white-background SKU images: the SKU pictures a collection brought in
// with their names and prices, the one selected, the white image made for
// each, how the canvas shows them, the run that makes one and their export.
// A white image belongs to no product: it lands whatever product is open,
// unless a collection has replaced the SKU pictures since its run began. The
// pictures and their white images stay when another product is opened: they
// remain those of the product collected (skuFrom names it, and so does the
// export). The draft does not hold them.
class SkuTool : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The SKU tool belongs to the workbench page.")

    Q_PROPERTY(QStringList skuList READ skuList NOTIFY skuListChanged)
    Q_PROPERTY(QString skuSelected READ skuSelected NOTIFY skuSelectedChanged)
    Q_PROPERTY(QVariantMap skuGenerated READ skuGeneratedView NOTIFY skuGeneratedChanged)
    Q_PROPERTY(QString skuViewMode READ skuViewMode WRITE setSkuViewMode NOTIFY skuViewModeChanged)
    Q_PROPERTY(double skuSliderPct READ skuSliderPct WRITE setSkuSliderPct NOTIFY skuSliderPctChanged)
    Q_PROPERTY(QVariantMap skuMeta READ skuMetaView NOTIFY skuMetaChanged)
    // The name and price of the selected picture; empty where it has none.
    Q_PROPERTY(QString skuSelectedName READ skuSelectedName NOTIFY skuSelectedMetaChanged)
    Q_PROPERTY(QString skuSelectedPrice READ skuSelectedPrice NOTIFY skuSelectedMetaChanged)
    // "来自「<name>」" while there are SKU pictures and they are not the open
    // product's; else empty.
    Q_PROPERTY(QString skuFrom READ skuFrom NOTIFY skuFromChanged)

public:
    // Made with the other tools (WorkbenchTools), as its child, from the parts they share.
    SkuTool(RunServices &services, const PromptContext &prompts, RunLanding &landing, QObject *parent);

    const QStringList &skuList() const { return m_skuList; }
    void setSkuList(QStringList value);
    const QString &skuSelected() const { return m_skuSelected; }
    void setSkuSelected(QString value);
    // The white image of each SKU picture, by the picture's source.
    const QMap<QString, GenImage> &skuGenerated() const { return m_skuGenerated; }
    QVariantMap skuGeneratedView() const;
    void setSkuGenerated(QMap<QString, GenImage> value);
    const QString &skuViewMode() const { return m_skuViewMode; }
    void setSkuViewMode(QString value);
    double skuSliderPct() const { return m_skuSliderPct; }
    void setSkuSliderPct(double value);
    // The name and price of each SKU picture, by the picture's source.
    const QMap<QString, SkuMeta> &skuMeta() const { return m_skuMeta; }
    QVariantMap skuMetaView() const;
    void setSkuMeta(QMap<QString, SkuMeta> value);
    QString skuSelectedName() const;
    QString skuSelectedPrice() const;

    QString skuFrom() const { return m_skuList.isEmpty() ? QString() : m_from.note(); }
    // The SKU pictures while they are the open product's own; none while
    // they are another product's (skuFrom), which stay on show but are never
    // sent as the open product's.
    QStringList openProductSkuPictures() const { return skuFrom().isEmpty() ? m_skuList : QStringList(); }

    // What a collection of the open product brings: its SKU pictures, the
    // first selected, their names and prices; the white images of the
    // pictures before go.
    void takeCollected(QStringList pictures, QMap<QString, SkuMeta> meta);
    // The product open now (see PictureOrigin), told whenever it changes
    // (WorkbenchTools); the collections applied under its offer ID are the
    // landing's.
    void setOpenProduct(const QString &offerId, const QString &name);
    // The white images being made that a collection would leave no place
    // (those of the SKU pictures shown now), which the page names before it asks.
    qsizetype whiteImagesUnderWay() const { return m_whiteOut.count(); }

    // The white-background result of a SKU picture; the empty text where there is none.
    Q_INVOKABLE QString skuGeneratedSource(const QString &source) const;
    // Selects a picture and shows it beside its white image when it has one.
    Q_INVOKABLE void selectSku(const QString &source);
    Q_INVOKABLE void generateSkuWhite();
    Q_INVOKABLE void exportSkuImages();

signals:
    // What the tool has to say, which the page shows.
    void toast(const QString &text);
    void skuListChanged();
    void skuSelectedChanged();
    void skuGeneratedChanged();
    void skuViewModeChanged();
    void skuSliderPctChanged();
    void skuMetaChanged();
    void skuSelectedMetaChanged();
    void skuFromChanged();

private:
    QCoro::Task<> runSkuWhite(QString skuKey, BackendClient client);

    RunServices &m_services;
    const PromptContext &m_prompts;
    RunLanding &m_landing;
    QStringList m_skuList;
    QString m_skuSelected;
    QMap<QString, GenImage> m_skuGenerated;
    QString m_skuViewMode = QStringLiteral("before");
    double m_skuSliderPct = 50.0;
    QMap<QString, SkuMeta> m_skuMeta;
    PictureOrigin m_from;
    ResultsOut m_whiteOut;
};
