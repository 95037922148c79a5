#pragma once

#include <QPointer>
#include <QString>

class RunLanding;

// Notes, when a generation run starts, the product open then and how many
// collections had been applied, so that its result lands where it
// belongs when it arrives. Take one before the run's first co_await and check
// alive() after every co_await before touching the page:
//
//     const RunGuard guard(landing);
//     const Outcome<QJsonObject> reply = co_await settle(client.generateImage(body));
//     if (!guard.alive())
//         co_return; // the page is gone
//     if (!guard.skuKept())
//         ...        // a collection emptied the SKU results meanwhile: no place for it
//
// Where each kind of result goes:
// - the poster, the English copy and the detail plan belong to no product:
//   they land whatever product is open;
// - a SKU white image lands unless a collection has emptied the SKU results
//   since the start (skuKept);
// - a detail tile and the long image land unless a collection or a newer
//   detail run has emptied the detail results since (the detail tool counts
//   those);
// - main images and the Chinese copy belong to the product: they land in the
//   live fields while it is open (productOpen), else in its snapshot, unless a
//   collection has replaced that product since (productKept); one that finds
//   no place says so (goneText).
class RunGuard
{
public:
    explicit RunGuard(RunLanding &landing);

    bool alive() const { return !m_landing.isNull(); }
    // The product the run began for (empty when none of the list was open).
    const QString &offerId() const { return m_offerId; }
    bool productOpen() const;
    bool productKept() const;
    // A result of the product the run began for still has a place: that
    // product is open, or left for a row of the list whose state is kept,
    // and no collection has replaced it since.
    bool productPlaced() const;
    bool skuKept() const;
    // A collection has been applied since the run began: the SKU and detail
    // results it finds are not those it was made for.
    bool collectedSince() const;
    // For a result of the product the run began for that finds no place:
    // "「<productName>」" and why that product has none any more, replaced by a
    // collection, in no row of the list, or no longer on the workbench.
    // `productName` is its name as the run began.
    QString goneText(const QString &productName) const;

private:
    QPointer<RunLanding> m_landing;
    QString m_offerId;
    quint64 m_productCollections = 0;
    quint64 m_collections = 0;
};
