// The merge of imported rows into the product list, by offer ID.

#include "import/ImportParser.h"

namespace ImportParser {

MergeResult merge(const QList<ProductRow> &existing, const QList<ProductRow> &incoming)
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
    for (const ProductRow &row : incoming) {
        if (row.offerId.isEmpty())
            continue;
        const auto found = position.constFind(row.offerId);
        if (found != position.cend()) {
            result.list[*found] = row;
            ++result.updated;
        } else {
            position.insert(row.offerId, result.list.size());
            result.list.append(row);
            ++result.added;
        }
    }
    return result;
}

}
