#pragma once

#include "service/SignedInSession.h"
#include "workbench/pictures/PictureOrigin.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

class RunLanding;
class RunServices;
class WorkbenchProduct;

// The listing copy: the Chinese texts (search title, selling-point title,
// subtitle, points) and the English copy, each written by the text endpoint,
// the English copy to the clipboard, and the whole copy as a text file.
//
// The Chinese texts are the product's own fields (WorkbenchProduct): the tool
// writes them there. The English copy belongs to no product: it stays
// whatever product is open, and the draft does not hold it; but it is written
// for the product open when its run began, which stays its product
// (copyEnFrom names it while another is open, and the text export of another
// product leaves it out of that product's document and writes it into a file
// of its own named after its product). What it has to say goes out as `toast`, and texts
// worth saving as `draftChanged`: the page shows the one and saves the draft
// on the other.
class CopyTool : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The copy tool belongs to the workbench page.")

    Q_PROPERTY(bool copyBusy READ copyBusy NOTIFY copyBusyChanged)
    Q_PROPERTY(bool copyEnBusy READ copyEnBusy NOTIFY copyEnBusyChanged)
    Q_PROPERTY(QString copyEnText READ copyEnText NOTIFY copyEnTextChanged)
    // "来自「<name>」" while there is an English copy and it was written for
    // another product than the open one; else empty.
    Q_PROPERTY(QString copyEnFrom READ copyEnFrom NOTIFY copyEnFromChanged)

public:
    // Made with the other tools (WorkbenchTools), as its child, from the parts they share.
    CopyTool(RunServices &services, RunLanding &landing, WorkbenchProduct &product, QObject *parent);

    bool copyBusy() const { return m_copyBusy; }
    void setCopyBusy(bool value);
    bool copyEnBusy() const { return m_copyEnBusy; }
    void setCopyEnBusy(bool value);
    const QString &copyEnText() const { return m_copyEnText; }
    // The English copy, written for the product open now.
    void setCopyEnText(QString value) { setCopyEnText(std::move(value), m_enFrom.openProduct()); }
    QString copyEnFrom() const { return m_copyEnText.isEmpty() ? QString() : m_enFrom.note(); }
    // The product open now (see PictureOrigin), told whenever it changes
    // (WorkbenchTools); the collections applied under its offer ID are the
    // landing's.
    void setOpenProduct(const QString &offerId, const QString &name);

    // The prompts of the text endpoint, from the product's name and its known points.
    QString copyPrompt() const;
    QString copyEnPrompt() const;
    Q_INVOKABLE void generateCopy();
    Q_INVOKABLE void generateCopyEn();
    Q_INVOKABLE void copyEnToClipboard();

    // The listing-copy document of the open product, lines joined by line
    // feeds. An English copy written for another product is not its own: the
    // document leaves it out, and exportCopyDoc writes it beside the document
    // as "跨境英文文案_<its product>.txt", headed by englishProductLine().
    QString copyDocText() const;
    Q_INVOKABLE void exportCopyDoc();

signals:
    void copyBusyChanged();
    void copyEnBusyChanged();
    void copyEnTextChanged();
    void copyEnFromChanged();
    void toast(const QString &text);
    // The product's texts, or those kept for it, changed: the draft is to be saved.
    void draftChanged();

private:
    void startCopy(bool english);
    QCoro::Task<> runCopy(bool english, QString prompt, BackendClient client);
    void applyCopy(const QJsonObject &reply);
    void applyCopyEn(const QJsonObject &reply, const PictureOrigin::Product &writtenFor);
    // The English copy, written for `writtenFor` (the product open when its run began).
    void setCopyEnText(QString value, const PictureOrigin::Product &writtenFor);
    // The first line of the English copy's own file: its product's name and
    // offer ID ("商品：<name>（产品ID：<id>）"; no ID for a product in no row).
    // Export names keep only the start of a name, and two products whose
    // names start alike would otherwise write files nothing tells apart.
    QString englishProductLine() const;

    RunServices &m_services;
    RunLanding &m_landing;
    WorkbenchProduct &m_product;
    bool m_copyBusy = false;
    bool m_copyEnBusy = false;
    QString m_copyEnText;
    // The product the English copy was written for.
    PictureOrigin m_enFrom;
};
