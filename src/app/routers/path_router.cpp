/*
 * Turns a path, its query and an arguments object into a page and hands it to a Navigator. build
 * splits off the query, looks up the exact path, checks the arguments against the route's rule and
 * only then calls the page builder. The builder reads its values through RouteArgs. navigateTo
 * adds the stack change and makes sure that the completion also runs when nothing was opened.
 */
#include "routers/path_router.h"

#include <QDebug>
#include <QTimer>
#include <QUrlQuery>
#include <QWidget>

namespace {

QString typeText(const RouteArgField &f) {
    switch (f.type) {
    case RouteArgType::Text: return QStringLiteral("text");
    case RouteArgType::Integer: return QStringLiteral("integer");
    case RouteArgType::Object: return QString::fromLatin1(f.typeName);
    }
    return {};
}

// Tests the stored type, not whether a conversion exists: a double, a bool or the text "7" is
// refused.
bool isIntegerType(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
    }
}

// Object fields compare the registered type name exactly, so a value that could merely be
// converted does not match.
bool matches(const RouteArgField &f, const QVariant &v) {
    switch (f.type) {
    case RouteArgType::Text: return v.typeId() == QMetaType::QString;
    case RouteArgType::Integer: return isIntegerType(v);
    case RouteArgType::Object: return v.metaType().name() == f.typeName;
    }
    return false;
}

// A key present with a null value is treated like a missing key.
bool isAbsent(const QVariant &v) { return !v.isValid() || v.isNull(); }

}  // namespace

// The query is consulted only when the arguments are neither a map nor a hash. For a repeated
// parameter the first value wins: "?x=1&x=2" gives "1".
QVariant RouteArgs::value(const QString &key) const {
    if (arguments.typeId() == QMetaType::QVariantMap) return arguments.toMap().value(key);
    if (arguments.typeId() == QMetaType::QVariantHash) return arguments.toHash().value(key);
    const auto values = query.value(key);
    return values.isEmpty() ? QVariant() : QVariant(values.first());
}

QString RouteArgs::text(const QString &key) const { return value(key).toString(); }

// Query values arrive as text and are converted here, so "?id=7" gives 7. Only an absent value
// gives nullopt.
std::optional<qint64> RouteArgs::integer(const QString &key) const {
    const QVariant v = value(key);
    if (isAbsent(v)) return std::nullopt;
    return v.toLongLong();
}

// Defining a path again replaces its handler but keeps its place in m_order, which records
// definition order because QMap sorts by key.
void PathRouter::define(const QString &path, PageBuilder builder, RouteArgRule argRule) {
    if (!m_routes.contains(path)) m_order << path;
    m_routes.insert(path, Handler{std::move(builder), {}, std::move(argRule)});
}

void PathRouter::defineFunction(const QString &path, FunctionHandler handler) {
    if (!m_routes.contains(path)) m_order << path;
    m_routes.insert(path, Handler{{}, std::move(handler), {}});
}

// The not-found handler goes too, so until a new one is set an unknown path does nothing.
void PathRouter::clear() {
    m_routes.clear();
    m_order.clear();
    m_notFound = {};
}

bool PathRouter::isPageRoute(const QString &path) const {
    const auto it = m_routes.find(path);
    return it != m_routes.end() && bool(it->page);
}

// "/webView?a=1" gives "/webView"; a path without a question mark comes back unchanged.
QString PathRouter::pathOf(const QString &pathWithQuery) {
    const qsizetype q = pathWithQuery.indexOf(u'?');
    return q < 0 ? pathWithQuery : pathWithQuery.left(q);
}

// Splits at the first question mark only. "?a=1&a=2&b=3" gives a: [1, 2] and b: [3], with percent
// escapes decoded.
QMap<QString, QStringList> PathRouter::queryOf(const QString &pathWithQuery) {
    QMap<QString, QStringList> out;
    const qsizetype q = pathWithQuery.indexOf(u'?');
    if (q < 0) return out;
    const QUrlQuery query(pathWithQuery.mid(q + 1));
    for (const auto &item : query.queryItems(QUrl::FullyDecoded)) out[item.first].append(item.second);
    return out;
}

void PathRouter::checkArguments(const QString &path, const RouteArgRule &argRule, const QVariant &arguments,
                                const QMap<QString, QStringList> &query) {
    // Always throws, so the checks below can rely on not continuing after a failure.
    auto fail = [&path](const QString &what) {
        throw RouteArgumentError(QStringLiteral("Route %1: %2").arg(path, what));
    };
    switch (argRule.form) {
    case RouteArgForm::None: return;  // any arguments given are ignored
    case RouteArgForm::BareInteger:
        if (!isIntegerType(arguments))
            fail(isAbsent(arguments) ? QStringLiteral("required integer argument is missing")
                                     : QStringLiteral("argument must be an integer, got %1")
                                           .arg(QString::fromLatin1(arguments.typeName())));
        return;
    case RouteArgForm::Query:
        // Checks presence only, not the field's type. "?id=" counts as present, since its list
        // holds one empty text.
        for (const auto &f : argRule.fields)
            if (f.required && query.value(f.key).isEmpty())
                fail(QStringLiteral("required query parameter \"%1\" is missing").arg(f.key));
        return;
    case RouteArgForm::Map: {
        const bool isMap = arguments.typeId() == QMetaType::QVariantMap ||
                           arguments.typeId() == QMetaType::QVariantHash;
        // Absent arguments pass on as an empty map, so the error can name the first required key
        // that is missing.
        if (!isMap && !isAbsent(arguments))
            fail(QStringLiteral("arguments must be a map, got %1").arg(QString::fromLatin1(arguments.typeName())));
        const QVariantMap map = arguments.typeId() == QMetaType::QVariantHash
                                    ? [&] {
                                          QVariantMap m;
                                          const auto h = arguments.toHash();
                                          for (auto it = h.begin(); it != h.end(); ++it) m.insert(it.key(), it.value());
                                          return m;
                                      }()
                                    : arguments.toMap();
        // Keys that the rule does not list are ignored; an optional key may be missing but must
        // have the right type when given.
        for (const auto &f : argRule.fields) {
            const QVariant v = map.value(f.key);
            if (isAbsent(v)) {
                if (f.required)
                    fail(QStringLiteral("required argument \"%1\" (%2) is missing").arg(f.key, typeText(f)));
                continue;
            }
            if (!matches(f, v))
                fail(QStringLiteral("argument \"%1\" must be %2, got %3")
                         .arg(f.key, typeText(f), QString::fromLatin1(v.typeName())));
        }
        return;
    }
    }
}

QWidget *PathRouter::build(const QString &pathWithQuery, const QVariant &arguments) const {
    const QString path = pathOf(pathWithQuery);
    RouteArgs args{pathWithQuery, arguments, queryOf(pathWithQuery)};
    const auto it = m_routes.find(path);
    if (it == m_routes.end()) {
        if (m_notFound) m_notFound(args);
        return nullptr;
    }
    // Function routes run without an argument check and return no page, which navigateTo treats as
    // nothing opened.
    if (it->function) {
        it->function(args);
        return nullptr;
    }
    checkArguments(path, it->argRule, arguments, args.query);
    return it->page ? it->page(args) : nullptr;
}

// A RouteArgumentError from build passes through to the caller, and onComplete has not run or been
// scheduled then.
void PathRouter::navigateTo(Navigator *navigator, const QString &pathWithQuery, const NavigateOptions &options,
                            Navigator::Completion onComplete) const {
    QWidget *page = build(pathWithQuery, options.arguments);
    if (!page || !navigator) {
        // Without a navigator nobody would take ownership of the built page, so it is deleted
        // here.
        delete page;
        // Deferred to the event loop so that the callback does not run inside the caller's own
        // navigateTo call.
        if (onComplete) QTimer::singleShot(0, [onComplete] { onComplete(QVariant()); });
        return;
    }
    // The route's name keeps the query, so routeNames() shows the path as it was pushed.
    RouteOptions route{pathWithQuery, options.arguments, options.transition, true};
    if (options.replace)
        navigator->pushReplacement(page, route, std::move(onComplete));
    else
        navigator->push(page, route, std::move(onComplete));
}
