/*
 * Turns a holder's erased reads and loads into the source a paged list follows, with the page's
 * options laid over them. Options replace the holder's functions where given, and the ownership
 * test guards the count, the loaded flag and paging.
 */
#include "provider/list_source.h"

#include <utility>

PagedListSource ListSource::bind(ListSourceOptions options) const {
    PagedListSource source;
    source.subscribe = m_subscribe;
    const std::function<bool()> own = options.ownRows;
    // Without `ownRows` every row counts as the page's. The test runs at each call, so the answer
    // can change while the list is bound.
    const auto mine = [own] { return !own || own(); };
    // Rows another screen left in a shared holder are not this page's.
    std::function<int()> count = options.count ? options.count : m_count;
    source.itemCount = [mine, count] { return mine() ? count() : 0; };
    const bool whole = options.whole;
    source.hasMore = [mine, whole, hasMore = m_hasMore] { return !whole && mine() && hasMore(); };
    std::function<bool()> loaded = options.loaded ? options.loaded : m_isLoaded;
    source.isLoaded = [mine, loaded] { return mine() && loaded(); };
    source.failure = m_failure;

    const std::function<JsonValue &()> query = options.query;
    // `firstPage` wins over `query`, which wins over the holder's own load.
    if (options.firstPage) {
        const std::function<QCoro::Task<bool>()> first = options.firstPage;
        source.load = [first](JsonValue &) { return first(); };
        source.refresh = first;
    } else if (query) {
        // `query` is called at each load, so filters changed since binding are included.
        source.load = [load = m_load, query](JsonValue &) { return load(query()); };
        source.refresh = [load = m_load, query] { return load(query()); };
    } else {
        source.load = m_load;
        source.refresh = m_refresh;
    }
    // Comes after the choice above, so it replaces the pull alone and leaves the first load.
    if (options.pull)
        source.refresh = options.pull;

    if (options.whole) {
        source.loadMore = [](JsonValue &) {};
    } else if (m_loadMore) {
        const std::function<void(JsonValue &)> more = m_loadMore;
        const std::function<bool()> hasMore = m_hasMore;
        if (query) {
            source.loadMore = [mine, hasMore, more, query](JsonValue &) {
                if (mine() && hasMore())
                    more(query());
            };
        } else {
            source.loadMore = [mine, more](JsonValue &params) {
                if (mine())
                    more(params);
            };
        }
    }
    return source;
}
