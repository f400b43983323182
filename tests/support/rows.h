#pragma once

#include <QList>
#include <QtGlobal>

// The ids of a list's rows in order: what most list checks compare.
template <class Rows>
QList<qint64> idsOf(const Rows &rows) {
    QList<qint64> ids;
    for (const auto &row : rows)
        ids << row.id;
    return ids;
}
