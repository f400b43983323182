#pragma once

#include <QList>
#include <QString>

#include "routers/path_router.h"

// Every path the app can open by name, with its area and the arguments its page receives.
// Area routers register a page for a path through `define`, which attaches the path's argument rules.
class RouteTable {
public:
    enum class Area { Core, Login, Home, Statistic, Setting };

    struct Entry {
        Area area;
        QString path;
        RouteArgRule argRule;
    };

    // The app's one path router, kept for the process; the app root fills it.
    static PathRouter &appRouter();

    static const QList<Entry> &entries();
    // The argument rules of `path`, or none when the path is not in the table.
    static const Entry *find(const QString &path);

    // Registers `builder` for `path` with the path's argument rules. A path missing from the
    // table is a programming error.
    static void define(PathRouter &router, const QString &path, PathRouter::PageBuilder builder);
};
