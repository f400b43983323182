#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <stdexcept>

#include "routers/navigator.h"

class QWidget;

// A required route argument that is missing or of another type: a caller error.
class RouteArgumentError : public std::invalid_argument {
public:
    explicit RouteArgumentError(const QString &message)
        : std::invalid_argument(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

enum class RouteArgType { Text, Integer, Object };
enum class RouteArgForm { None, Map, BareInteger, Query };

struct RouteArgField {
    QString key;
    RouteArgType type = RouteArgType::Text;
    bool required = false;
    // For Object: the registered meta-type name the value must carry (e.g. "SaleItem").
    QByteArray typeName = {};
};

struct RouteArgRule {
    RouteArgForm form = RouteArgForm::None;
    QList<RouteArgField> fields;  // keys of a map or names of query parameters
};

// What a page builder receives, already checked against the route's argument rules.
struct RouteArgs {
    QString path;        // the path as pushed (query included)
    QVariant arguments;  // the arguments object
    QMap<QString, QStringList> query;

    // Map form (or query form for text): the value of `key`; absent optional keys give none.
    QVariant value(const QString &key) const;
    QString text(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;
    // Bare-integer form.
    qint64 bareInteger() const { return arguments.toLongLong(); }
};

// Table of paths to handlers: a page builder (opens a page) or a function (runs, opens nothing).
class PathRouter {
public:
    using PageBuilder = std::function<QWidget *(const RouteArgs &)>;
    using FunctionHandler = std::function<void(const RouteArgs &)>;

    struct NavigateOptions {
        bool replace = false;
        QVariant arguments = {};
        RouteTransition transition = RouteTransition::Slide;
    };

    void define(const QString &path, PageBuilder builder, RouteArgRule argRule = {});
    void defineFunction(const QString &path, FunctionHandler handler);
    void setNotFoundHandler(FunctionHandler handler) { m_notFound = std::move(handler); }
    void clear();

    bool hasRoute(const QString &path) const { return m_routes.contains(path); }
    bool isPageRoute(const QString &path) const;
    QStringList paths() const { return m_order; }

    // Checks the arguments and builds the page; none when the path runs a function (unknown
    // paths included). Throws RouteArgumentError for a caller error; nothing is built then.
    QWidget *build(const QString &pathWithQuery, const QVariant &arguments) const;

    // Builds the route and hands it to `navigator`; `onComplete` runs with the result once the
    // page is popped, or (later, on the event loop) with none when nothing opened.
    void navigateTo(Navigator *navigator, const QString &pathWithQuery, const NavigateOptions &options,
                    Navigator::Completion onComplete = {}) const;

    static void checkArguments(const QString &path, const RouteArgRule &argRule, const QVariant &arguments,
                               const QMap<QString, QStringList> &query);
    static QString pathOf(const QString &pathWithQuery);
    static QMap<QString, QStringList> queryOf(const QString &pathWithQuery);

private:
    struct Handler {
        PageBuilder page;
        FunctionHandler function;
        RouteArgRule argRule;
    };
    QMap<QString, Handler> m_routes;
    QStringList m_order;
    FunctionHandler m_notFound;
};
