/*
 * Turns initials into a group tag, a tag into a numeric rank, and a list of ranks into a stable
 * order of positions, from which buildSortedList() places its rows.
 */
#include "data/az_index.h"

#include <algorithm>
#include <numeric>

QString AzIndex::tagFor(const QString &initials) {
    const QString text = initials.trimmed().toUpper();
    if (text.isEmpty())
        return kOtherTag;
    const QChar first = text.at(0);
    if (first >= u'A' && first <= u'Z')
        return QString(first);
    return kOtherTag;
}

int AzIndex::rankOf(const QString &tag) {
    if (tag.size() == 1 && tag.at(0) >= u'A' && tag.at(0) <= u'Z')
        return tag.at(0).unicode() - u'A';
    // One past the 25 of Z, so these tags sort last.
    return 26;
}

QList<qsizetype> AzIndex::stableOrder(const QList<int> &ranks) {
    QList<qsizetype> order(ranks.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&ranks](qsizetype a, qsizetype b) { return ranks[a] < ranks[b]; });
    return order;
}
