// The merge of imported rows into the product list, by offer ID.

#include "import/ImportParser.h"

namespace ImportParser {

namespace {

// Rows come from `incoming` by `take`: a copy, or a move when the caller gives
// the list up.
template<typename Incoming, typename Take>
MergeResult mergeRows(const QList<ProductRow> &existing, Incoming &incoming, Take take)
{
    MergeResult result;
    result.list.reserve(existing.size() + incoming.size());
    result.list.append(existing);
    // Position of each offer ID's first row. A hand-edited draft may hold an ID
    // twice; its later copies then stay as they are.
    QHash<QString, qsizetype> position;
    position.reserve(existing.size() + incoming.size());
    for (qsizetype i = 0; i < existing.size(); ++i) {
        if (!position.contains(existing[i].offerId))
            position.insert(existing[i].offerId, i);
    }
    for (auto &row : incoming) {
        if (row.offerId.isEmpty())
            continue;
        const auto found = position.constFind(row.offerId);
        if (found != position.cend()) {
            result.list[*found] = take(row);
            ++result.updated;
        } else {
            position.insert(row.offerId, result.list.size());
            result.list.append(take(row));
            ++result.added;
        }
    }
    return result;
}

}

MergeResult merge(const QList<ProductRow> &existing, const QList<ProductRow> &incoming)
{
    return mergeRows(existing, incoming, [](const ProductRow &row) -> const ProductRow & { return row; });
}

MergeResult merge(const QList<ProductRow> &existing, QList<ProductRow> &&incoming)
{
    // Iterating a list of one owner does not copy it; the rows then move.
    return mergeRows(existing, incoming, [](ProductRow &row) -> ProductRow && { return std::move(row); });
}

}
