#pragma once

#include <QList>
#include <QStringList>
#include <QString>

#include <utility>

// The index of the A-Z lists of buyers and goods: one tag per row from its initials, rows grouped
// by tag ("#" last) and the first row of each group marked, so the list view can draw its headers.
class AzIndex {
public:
    static inline const QString kOtherTag = QStringLiteral("#");

    // Trimmed and upper-cased initials: their first letter when it is an ASCII A-Z, else "#".
    static QString tagFor(const QString &initials);
    // Sort key of a tag: A..Z first, everything else after.
    static int rankOf(const QString &tag);
    // The positions 0..n-1 ordered by rank, equal ranks in their given order.
    static QList<qsizetype> stableOrder(const QList<int> &ranks);

    // Tags every row (through `withTag`, which gives the tagged copy), sorts by tag keeping the
    // server's order inside a group, and marks the first row of each group.
    template <class T, class WithTag>
    static QList<T> buildSortedList(const QList<T> &rows, WithTag withTag) {
        QList<T> tagged;
        tagged.reserve(rows.size());
        QList<int> ranks;
        ranks.reserve(rows.size());
        for (const T &row : rows) {
            tagged.append(withTag(row, tagFor(row.initials)));
            ranks.append(rankOf(tagged.constLast().indexTag()));
        }
        // Only the positions are sorted (compiled once), the rows are then moved into place.
        const QList<qsizetype> order = stableOrder(ranks);
        QList<T> out;
        out.reserve(order.size());
        for (qsizetype i = 0; i < order.size(); ++i) {
            T row = std::move(tagged[order[i]]);
            row.sectionStart = i == 0 || ranks[order[i]] != ranks[order[i - 1]];
            out.append(std::move(row));
        }
        return out;
    }

    // The rows, in order, of which one of the texts given by `textsOf` contains the keyword
    // (trimmed; both sides lower-cased). A blank keyword keeps every row.
    template <class T, class TextsOf>
    static QList<T> search(const QList<T> &rows, const QString &keyword, TextsOf textsOf) {
        const QString key = keyword.trimmed().toLower();
        if (key.isEmpty())
            return rows;
        QList<T> out;
        for (const T &row : rows) {
            for (const QString &text : textsOf(row)) {
                if (text.toLower().contains(key)) {
                    out.append(row);
                    break;
                }
            }
        }
        return out;
    }
};
