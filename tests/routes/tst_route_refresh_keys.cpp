// Every list page of the route table reloads its first page by key, F5 and Ctrl+R, as a pull
// does: at the desktop size (the table, where a page has one) and at a narrow width (the cards).
#include <QApplication>
#include <QKeySequence>
#include <QSize>
#include <QWidget>
#include <QtTest/QTest>

#include <memory>

#include "provider/paged_list_binding.h"
#include "widgets/kit_hooks.h"
#include "routes/route_focus_bed.h"

namespace {

struct ListRoute {
    const char *path;
    const char *request;  // the list's first page
};

// The routes whose page is a list, or a record with its list, with the request of its rows.
const QList<ListRoute> kListRoutes{
    {"/buyer_list_page", "buyer_list"},
    {"/goods_list_page", "goods_list"},
    {"/buyer_choice_list_page", "buyer_list"},
    {"/goods_choice_list_page", "goods_list"},
    {"/prepay_list", "prepay_list"},
    {"/borrow_list", "borrow_list"},
    {"/sale_repay_page", "debt_buyer_list"},
    {"/today_debt_list_page", "today_sale_list"},
    {"/sale_list_page", "sale_list"},
    {"/repay_list_page", "repay_list"},
    {"/sale_goods_list_page", "sale_goods_list"},
    {"/sale_goods_detail_page", "sale_goods_detail"},
    {"/borrow_repay_list_page", "borrow_repay_list"},
    {"/prepay_draw_list_page", "prepay_draw_list"},
    {"/operate_logs_list_page", "modify_logs"},
    {"/car_goods_list_page", "car_goods_list"},
    {"/operator", "operator_list"},
    {"/mall", "product_list"},
    {"/mall_orders", "order_list"},
    {"/repay_detail_page", "sale_repay_detail"},
    {"/borrow_repay_detail_page", "borrow_repay_detail"},
    {"/prepay_draw_detail_page", "prepay_draw_detail"},
    {"/car_goods_detail_page", "car_goods_detail"},
};

}  // namespace

class TstRouteRefreshKeys : public QObject {
    Q_OBJECT

    RouteFocusBed m_bed;

    // First pages asked for: page 1, or a list that comes whole.
    int firstPages(const QString &request) const {
        int n = 0;
        for (const FakeApiRequest &r : m_bed.api().requestsTo(request))
            n += !r.hasQuery(QStringLiteral("page")) || r.queryValue(QStringLiteral("page")) == u"1";
        return n;
    }

    // The top page shows a list binding, and every one it shows has its rows, its empty view or
    // its error view. A page may hide the binding behind its own loading view while the first
    // page is out, so none shown means not answered yet.
    static bool firstLoadAnswered(Navigator *nav) {
        QWidget *page = nav->topPage();
        if (!page)
            return false;
        bool shown = false;
        // The binding has no meta-object of its own: found among the widgets by its type.
        for (QWidget *w : page->findChildren<QWidget *>()) {
            const auto *binding = dynamic_cast<PagedListBinding *>(w);
            if (!binding || !binding->isVisible())
                continue;
            if (binding->shown() == PagedListBinding::Shown::loading)
                return false;
            shown = true;
        }
        return shown;
    }

private Q_SLOTS:
    void initTestCase() {
        m_bed.startUp();
        // A first-use guide is a layer over the page: keys go to it, not to the list.
        KitHooks::setHintStore([](const QString &) { return true; }, [](const QString &) {});
    }
    void cleanupTestCase() { m_bed.shutDown(); }

    void reloadByKey_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QKeySequence>("key");
        for (const ListRoute &route : kListRoutes)
            for (const QSize size : {QSize(1280, 720), QSize(420, 800)})
                for (const QKeySequence &key : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)})
                    QTest::addRow("%s %dx%d %s", route.path, size.width(), size.height(), qPrintable(key.toString()))
                        << QString::fromLatin1(route.path) << QString::fromLatin1(route.request) << size << key;
    }
    void reloadByKey() {
        QFETCH(QString, path);
        QFETCH(QString, request);
        QFETCH(QSize, size);
        QFETCH(QKeySequence, key);
        TestEnv env({.store = true, .api = false});
        Navigator *nav = nullptr;
        std::unique_ptr<QWidget> window = RouteFocusBed::signedInWindow(env, size, false, nav);
        QVERIFY(window);
        m_bed.api().clearRequests();

        NavigatorUtils::push(nav, path, {.arguments = RouteSamples::argumentsOf(path)});
        QCOMPARE(nav->depth(), 2);
        QTRY_VERIFY(!nav->isAnimating());
        QTRY_VERIFY(firstPages(request) > 0);
        // The first load has answered: a key while it runs would join it.
        QTRY_VERIFY(firstLoadAnswered(nav));
        const int before = firstPages(request);
        const QKeyCombination keys = key[0];
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, keys.key(), keys.keyboardModifiers());
        QTRY_COMPARE(firstPages(request), before + 1);

        settleLayers(window.get());
        window.reset();
        NavigatorProvider::instance().attach(nullptr);
    }
};

QTEST_MAIN(TstRouteRefreshKeys)
#include "tst_route_refresh_keys.moc"
