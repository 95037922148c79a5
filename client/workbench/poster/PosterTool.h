#pragma once

#include "service/SignedInSession.h"
#include "workbench/pictures/PictureOrigin.h"
#include "workbench/poster/PosterRecords.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

class PromptContext;
class RunLanding;
class RunServices;

// The 3:4 campaign poster: its layout style, the poster made last and its
// export. The poster belongs to no product: it stays whatever product is
// open, and the draft does not hold it. Its texts are the product's title and
// subtitle, its photos the product's reference photos, of the product open
// when its run began: that product stays the poster's (posterFrom names it
// while another is open, and the export is named after it). What it has to
// say goes out as `toast`, which the page shows.
class PosterTool : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The poster tool belongs to the workbench page.")

    Q_PROPERTY(QString posterStyle READ posterStyle WRITE setPosterStyle NOTIFY posterStyleChanged)
    Q_PROPERTY(QString posterStyleDesc READ posterStyleDesc NOTIFY posterStyleDescChanged)
    Q_PROPERTY(QList<PosterStyle> posterStyles READ posterStyles CONSTANT)
    Q_PROPERTY(QString posterImage READ posterImage NOTIFY posterImageChanged)
    // "来自「<name>」" while there is a poster and it was made for another
    // product than the open one; else empty.
    Q_PROPERTY(QString posterFrom READ posterFrom NOTIFY posterFromChanged)

public:
    // Made with the other tools (WorkbenchTools), as its child, from the parts they share.
    PosterTool(RunServices &services, const PromptContext &prompts, RunLanding &landing, QObject *parent);

    const QString &posterStyle() const { return m_posterStyle; }
    void setPosterStyle(QString value);
    // The description of the chosen style; of the first style for a key that names none.
    QString posterStyleDesc() const;
    static const QList<PosterStyle> &posterStyles();
    const QString &posterImage() const { return m_posterImage; }
    // The poster, made for the product open now.
    void setPosterImage(QString value) { setPosterImage(std::move(value), m_from.openProduct()); }
    QString posterFrom() const { return m_posterImage.isEmpty() ? QString() : m_from.note(); }
    // The product open now (see PictureOrigin), told whenever it changes
    // (WorkbenchTools); the collections applied under its offer ID are the
    // landing's.
    void setOpenProduct(const QString &offerId, const QString &name);

    // The poster's style text and the user's extra requirements (the context's "custom").
    QString posterCustomText() const;
    Q_INVOKABLE void generatePoster();
    Q_INVOKABLE void exportPoster();

signals:
    void posterStyleChanged();
    void posterStyleDescChanged();
    void posterImageChanged();
    void posterFromChanged();
    void toast(const QString &text);

private:
    QCoro::Task<> runPoster(BackendClient client);
    // The poster, made for `madeFor` (the product open when its run began).
    void setPosterImage(QString value, const PictureOrigin::Product &madeFor);

    RunServices &m_services;
    const PromptContext &m_prompts;
    RunLanding &m_landing;
    QString m_posterStyle = QStringLiteral("promo");
    QString m_posterImage;
    // The product the poster was made for.
    PictureOrigin m_from;
};
