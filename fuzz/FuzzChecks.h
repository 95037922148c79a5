#pragma once

#include "import/ImportParser.h"

#include <cstdio>
#include <cstdlib>

// Stops the run with a finding when a reader breaks one of its promises.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);                        \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

inline bool isTrimmed(const QString &value)
{
    return ImportParser::trimSpaces(value).size() == value.size();
}

// Every row a reader returns has a title and an offer ID, and trimmed values.
inline void checkRows(const QList<ProductRow> &rows)
{
    for (const ProductRow &row : rows) {
        FUZZ_CHECK(!row.title.isEmpty() && !row.offerId.isEmpty());
        for (const QString *value : {&row.title, &row.offerId, &row.link, &row.image, &row.price, &row.sales,
                                     &row.repurchaseRate, &row.shop, &row.region})
            FUZZ_CHECK(isTrimmed(*value));
    }
}
