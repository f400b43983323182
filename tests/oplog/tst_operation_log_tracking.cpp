/*
 * Checks how navigation events turn into reported page names. The observer's naming rule is tested
 * first through its static call, then the names it reports for a run of pushes, replaces and pops,
 * and last the tracker for a home page that changes its name in place. Both reporting tests pass a
 * callback that appends to a local list, so the comparisons cover the order and number of reports
 * as well as the names.
 */
#include <QtTest/QTest>

#include "util/operation_log/operation_log_home_tracker.h"
#include "util/operation_log/operation_log_route_observer.h"

namespace {

OperationLogRoute route(const QString &name, const QString &argumentClass = QString(),
                        const QString &routeClass = QStringLiteral("PageRoute")) {
    return OperationLogRoute{name, argumentClass, routeClass};
}

}  // namespace

class TestOperationLogTracking : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("argumentClass");
        QTest::addColumn<QString>("routeClass");
        QTest::addColumn<QString>("pageName");
        // A name other than "/" wins even when an argument class is given. "/" or an empty name
        // gives way to the argument class, and without one "/" stays while an empty name falls
        // back to the route class.
        QTest::newRow("named route") << "/sale_list_page" << "SaleListPage" << "PageRoute" << "/sale_list_page";
        QTest::newRow("root with screen argument") << "/" << "LoginPage" << "PageRoute" << "LoginPage";
        QTest::newRow("root without argument") << "/" << "" << "PageRoute" << "/";
        QTest::newRow("unnamed with screen argument") << "" << "AddSalePage" << "PageRoute" << "AddSalePage";
        QTest::newRow("unnamed") << "" << "" << "DialogRoute" << "DialogRoute";
    }
    void pageName() {
        QFETCH(QString, name);
        QFETCH(QString, argumentClass);
        QFETCH(QString, routeClass);
        QFETCH(QString, pageName);
        QCOMPARE(OperationLogRouteObserver::pageName(route(name, argumentClass, routeClass)),
                 std::optional<QString>(pageName));
        // No route at all yields no name, unlike an unnamed route, which still yields its class.
        QCOMPARE(OperationLogRouteObserver::pageName(std::nullopt), std::nullopt);
    }

    void observerReportsThePageOnTop() {
        QStringList reported;
        OperationLogRouteObserver observer([&](const QString &name) { reported.append(name); });
        const auto home = route("/", "HomePage");
        const auto list = route("/sale_list_page");
        const auto detail = route("/repay_detail_page");

        // Push and replace report their first argument, the route now on top; pop reports its
        // second, the route uncovered.
        observer.didPush(home, std::nullopt);
        observer.didPush(list, home);
        observer.didReplace(detail, list);
        observer.didPop(detail, home);       // back on home
        observer.didPop(home, std::nullopt);  // nothing below: nothing reported
        // A replace without a new route adds nothing, so six events leave four names.
        observer.didReplace(std::nullopt, home);
        QCOMPARE(reported, QStringList({"HomePage", "/sale_list_page", "/repay_detail_page", "HomePage"}));
    }

    void homeTrackerReportsFirstFrameAndNameChanges() {
        QStringList reported;
        OperationLogHomeTracker tracker("LoadingPage", [&](const QString &name) { reported.append(name); });
        QVERIFY(reported.isEmpty());  // nothing before the first frame
        // Only the first frame reports; the second frame and a rebuild under the same name add
        // nothing, so three calls leave one entry.
        tracker.frameShown();
        tracker.frameShown();
        tracker.rebuilt("LoadingPage");
        QCOMPARE(reported, QStringList({"LoadingPage"}));
        tracker.rebuilt("LoginPage");
        tracker.frameShown();
        // No frame follows this rebuild, yet HomePage is expected in the list: once the first
        // frame has been shown, a rename is reported by the rebuild itself.
        tracker.rebuilt("HomePage");
        QCOMPARE(reported, QStringList({"LoadingPage", "LoginPage", "HomePage"}));
        QCOMPARE(tracker.pageName(), QString("HomePage"));
    }
};

QTEST_GUILESS_MAIN(TestOperationLogTracking)
#include "tst_operation_log_tracking.moc"
