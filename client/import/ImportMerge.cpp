// The merge of imported rows into the product list, by offer ID.

#include "import/ImportParser.h"

#include <algorithm>

namespace ImportParser {

namespace {

// 32 bits of the ID's hash: they choose its slot (a table never has more
// slots) and tell most IDs apart without reading their text.
quint32 hashOf(QStringView offerId)
{
    const size_t hash = qHash(offerId, QHashSeed::globalSeed());
    return quint32(quint64(hash) >> 32) ^ quint32(hash);
}

}

ProductMerge::ProductMerge(const QList<ProductRow> &existing)
{
    m_result.list = existing;
    index(0);
    m_keptSize = existing.size();
}

// Adds the rows from `from` on to the table. A hand-edited draft may hold an
// ID twice; its later copies then stay as they are.
void ProductMerge::index(qsizetype from)
{
    for (qsizetype i = from; i < m_result.list.size(); ++i) {
        const QString &offerId = m_result.list[i].offerId;
        if (offerId.isEmpty())
            continue;
        const quint32 hash = hashOf(offerId);
        if (find(offerId, hash) < 0)
            insert(hash, i);
    }
}

qsizetype ProductMerge::find(QStringView offerId, quint32 hash) const
{
    if (m_slots.empty())
        return -1;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const auto &[slotHash, slotRow] = m_slots[i];
        if (slotRow == 0)
            return -1;
        if (slotHash == hash && m_result.list[slotRow - 1].offerId == offerId)
            return slotRow - 1;
    }
}

void ProductMerge::insert(quint32 hash, qsizetype row)
{
    // At most half full, so that probe runs stay short. Growing reads the
    // slots only, no row.
    if (2 * (m_used + 1) > qsizetype(m_slots.size())) {
        std::vector<std::pair<quint32, quint32>> old(std::max<size_t>(64, 2 * m_slots.size()));
        old.swap(m_slots);
        m_used = 0;
        for (const auto &[slotHash, slotRow] : old) {
            if (slotRow != 0)
                insert(slotHash, slotRow - 1);
        }
    }
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i].second != 0)
        i = (i + 1) & mask;
    m_slots[i] = {hash, quint32(row + 1)};
    ++m_used;
}

void ProductMerge::expect(qsizetype rows)
{
    m_result.list.reserve(m_result.list.size() + rows);
}

void ProductMerge::add(ProductRow &&row)
{
    ++m_rows;
    if (row.offerId.isEmpty())
        return;
    const quint32 hash = hashOf(row.offerId);
    const qsizetype found = find(row.offerId, hash);
    if (found < 0) {
        insert(hash, m_result.list.size());
        m_result.list.append(std::move(row));
        ++m_result.added;
        return;
    }
    ProductRow &target = m_result.list[found];
    if (found < m_keptSize)
        m_replaced.emplace_back(found, std::move(target));
    target = std::move(row);
    ++m_result.updated;
}

void ProductMerge::keep()
{
    m_keptRows = m_rows;
    m_keptSize = m_result.list.size();
    m_keptAdded = m_result.added;
    m_keptUpdated = m_result.updated;
    m_replaced.clear();
}

void ProductMerge::takeBack()
{
    for (auto it = m_replaced.rbegin(); it != m_replaced.rend(); ++it)
        m_result.list[it->first] = std::move(it->second);
    m_replaced.clear();
    if (m_result.list.size() > m_keptSize) {
        m_result.list.resize(m_keptSize);
        // Rare (a sheet failed): the table is built again.
        std::fill(m_slots.begin(), m_slots.end(), std::pair<quint32, quint32>{});
        m_used = 0;
        index(0);
    }
    m_rows = m_keptRows;
    m_result.added = m_keptAdded;
    m_result.updated = m_keptUpdated;
}

MergeResult ProductMerge::take()
{
    m_slots = {};
    m_used = 0;
    return std::move(m_result);
}

MergeResult merge(const QList<ProductRow> &existing, const QList<ProductRow> &incoming)
{
    ProductMerge merge(existing);
    merge.expect(incoming.size());
    for (ProductRow row : incoming)
        merge.add(std::move(row));
    return merge.take();
}

}
