/*
 * Covers the operator list from its static text helpers and painted tile up to the page in a
 * window, with FakeApi in place of the server. A page test registers the operator_list reply first
 * and then calls open(), because the page fetches its list on its own as it comes up. Deleting
 * goes by swipe, key or askDelete() to a confirmation dialog, and only confirming it leads to a
 * modify_operator request, after which the row leaves page->rows(). The tests read requests,
 * toasts and the loaded list from env, and find the dialog through topDialog().
 */
#include <QtTest/QTest>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

#include <memory>

#include <QImage>
#include <QPainter>

#include "pages/parts/entity_list_tile.h"
#include "provider/paged_list_binding.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "settings/operator_page.h"
#include "settings/operator_provider.h"
#include "settings/settings_cards.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "support/widget_helpers.h"
#include "widgets/app_list_view.h"
#include "widgets/base_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_text.h"
#include "widgets/overlay_host.h"
#include "util/string_extension.h"

namespace {

// The flags are JsonValue and not int, so a test can send odd values such as 2 or "x". The id is
// appended to ten fixed digits, so a one-digit id gives a mobile number of eleven.
JsonValue opRow(qint64 id, const QString &name, const JsonValue &sale = 1, const JsonValue &modify = 1,
                const JsonValue &repay = 1) {
    return JsonValue{{"id", id},         {"name", name},         {"mobile", QString("1380000000" + QString::number(id))},
                     {"can_sale", sale}, {"can_repay", repay}, {"can_modify", modify}};
}

JsonValue rows(std::initializer_list<JsonValue> items) { return JsonValue(JsonValue::Array(items)); }

}  // namespace

// The operator list: avatar and delete texts, the side chips and empty state, swipe delete.
class TestOperatorPage : public QObject {
    Q_OBJECT

    TestEnv env{{.store = true}, TestEnv::Deferred{}};
    std::unique_ptr<QWidget> m_window;
    QPointer<Navigator> m_nav;

    OperatorPage *open(QSize size) {
        m_window = std::make_unique<QWidget>();
        m_nav = navigatorIn(m_window.get(), size, nullptr, QStringLiteral("/home"));
        NavigatorProvider::instance().navigatorKey().attach(m_nav);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        NavigatorUtils::push(m_nav, QStringLiteral("/operator"));
        QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs);
        return qobject_cast<OperatorPage *>(m_nav->topPage());
    }
    // The leading :: picks the shared helper; without it the member would hide that name, and the
    // call with an argument would not compile.
    BaseDialog *topDialog() { return ::topDialog(m_window.get()); }

private Q_SLOTS:
    void init() {
        env.setUp();
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
    }
    void cleanup() {
        m_window.reset();
        env.tearDown();
    }

    // The avatar takes the first character as a reader sees it, while the question falls back to
    // "该操作员" for a name that is empty or only spaces. The two differ on a blank name: its avatar
    // is a single space, and only the empty name gets "员".
    void texts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<QString>("question");
        QTest::newRow("plain") << "张三" << "张" << "确定删除操作员“" + StringExtension::isolated("张三") + "”吗？删除后将无法登录。";
        QTest::newRow("emoji first") << "😀店员" << "😀" << "确定删除操作员“" + StringExtension::isolated("😀店员") + "”吗？删除后将无法登录。";
        // The flag takes four UTF-16 units in a QString, so cutting after the first QChar or the
        // first code point would break it.
        QTest::newRow("flag, two code points") << "🇨🇳甲" << "🇨🇳" << "确定删除操作员“" + StringExtension::isolated("🇨🇳甲") + "”吗？删除后将无法登录。";
        QTest::newRow("empty") << "" << "员" << "确定删除操作员“" + StringExtension::isolated("该操作员") + "”吗？删除后将无法登录。";
        QTest::newRow("blank") << "  " << " " << "确定删除操作员“" + StringExtension::isolated("该操作员") + "”吗？删除后将无法登录。";
    }
    void texts() {
        QFETCH(QString, name);
        QFETCH(QString, avatar);
        QFETCH(QString, question);
        QCOMPARE(OperatorPage::avatarOf(name), avatar);
        QCOMPARE(OperatorPage::deleteQuestion(OperatorInfo{.id = 1, .name = name}), question);
    }

    // An operator without a name: the tile's title line reads "-", never an empty line.
    void blankNameReadsDash_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
    }
    // Paints the tile once with the blank name and once with "-" as title, keeping the avatar the
    // same, so equal pixels mean that the blank title was drawn as a dash.
    void blankNameReadsDash() {
        QFETCH(QString, name);
        QWidget context;
        const auto paint = [&](const QString &title) {
            QImage image(360, EntityListTile::tileHeight(), QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined pixels, so it must be filled before two images can be
            // compared.
            image.fill(Qt::white);
            QPainter p(&image);
            EntityTileLook look;
            look.avatarText = OperatorPage::avatarOf(name);
            look.accentColor = QColor(0xFF2E7D57);
            look.title = title;
            look.subtitle = QStringLiteral("手机号 13800000003");
            EntityListTile::paintTile(&p, QRectF(image.rect()), look, &context);
            return image;
        };
        QCOMPARE(paint(name), paint(QStringLiteral("-")));
        // Guards the line above: if titles were not drawn at all, those two images would match for
        // the wrong reason.
        QVERIFY(paint(name) != paint(QStringLiteral("甲")));
    }

    // Tablet width: chips count the operators; an empty list shows the empty card beside an
    // empty right column, one column shows the card alone.
    void sideChipsAndEmptyState_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("tablet");
        QTest::newRow("1280x720") << QSize(1280, 720) << true;
        QTest::newRow("759 wide") << QSize(759, 720) << false;
    }
    void sideChipsAndEmptyState() {
        QFETCH(QSize, size);
        QFETCH(bool, tablet);
        env.api->on("operator_list", FakeApi::ok(rows({})));
        OperatorPage *page = open(size);
        QVERIFY(page);
        // The test calls no fetch here; the page starts it. Waiting for isLoaded keeps the checks
        // from passing on a list that is empty only because no reply has come yet.
        QTRY_VERIFY(env.container->read(OperatorProvider::operatorListState).isLoaded);
        QCOMPARE(page->sideCard()->isVisible(), tablet);
        QVERIFY(page->emptyCard()->isVisible());
        QCOMPARE(page->chips()[0]->text(), QStringLiteral("0 位成员"));
        QCOMPARE(page->chips()[1]->text(), QStringLiteral("待新增"));

        // Only the value 1 counts as granted: the second operator has can_sale 2, can_modify "x"
        // and can_repay 1, which gives a permission count of 1.
        env.api->on("operator_list", FakeApi::ok(rows({opRow(1, "甲"), opRow(2, "乙", 2, "x")})));
        QVERIFY(waitTask(env.container->notifier(OperatorProvider::operatorListState).fetchData()));
        QTRY_COMPARE(page->rows().size(), 2);
        QVERIFY(!page->emptyCard()->isVisible());
        QVERIFY(page->list()->isVisible());
        QCOMPARE(page->chips()[0]->text(), QStringLiteral("2 位成员"));
        QCOMPARE(page->chips()[1]->text(), QStringLiteral("可继续编辑"));
        QCOMPARE(page->rows()[1].permissionCount(), 1);
    }

    // Swipe "删除" closes the cell, then asks; "取消" sends nothing, "确定" deletes the row.
    void swipeDelete() {
        env.api->on("operator_list", FakeApi::ok(rows({opRow(1, " "), opRow(2, "乙")})));
        OperatorPage *page = open(QSize(759, 720));
        QVERIFY(page);
        QTRY_COMPARE(page->rows().size(), 2);
        AppListView *list = page->list();
        list->openSwipe(0, false);
        // rowForItem() turns the item index into the model row that index() needs. The click lands
        // 40 px in from the right edge and 20 px below the top, on the delete action that the open
        // swipe shows there.
        const QRect r = list->visualRect(list->model()->index(list->rowForItem(0), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 40, r.top() + 20));
        QTRY_VERIFY(topDialog());
        QVERIFY(!list->isSwipeOpen(0));
        QVERIFY(topDialog()->findChild<KitText *>() != nullptr);
        bool asked = false;
        for (KitText *t : topDialog()->findChildren<KitText *>())
            asked = asked || t->text() == QStringLiteral("确定删除操作员“") + StringExtension::isolated(QStringLiteral("该操作员")) + QStringLiteral("”吗？删除后将无法登录。");
        QVERIFY(asked);
        QTest::mouseClick(topDialog()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!topDialog());
        QCOMPARE(env.api->requestsTo("modify_operator").size(), 0);

        env.api->on("modify_operator", FakeApi::ok().withDelay(20));
        page->askDelete(page->rows()[0]);
        QTRY_VERIFY(topDialog());
        QTest::mouseClick(topDialog()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(page->rows().size(), 1);
        QTRY_VERIFY(!topDialog());
        // Deleting is a modify_operator request with is_delete 1, and id goes out as the string
        // "1", unlike the integer id that the edit page sends.
        QCOMPARE(env.api->requestsTo("modify_operator").last().body, QByteArray(R"({"id":"1","is_delete":1})"));
        QCOMPARE(env.toast.shown, QStringList{"删除成功"});
    }

    // By keys, in both layouts: Delete on the focused row asks about that operator, Esc keeps
    // it with the focus back on the list, and Delete then Enter deletes it.
    void deleteByKeyboard_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("759 wide") << QSize(759, 720);
    }
    void deleteByKeyboard() {
        QFETCH(QSize, size);
        env.api->on("operator_list", FakeApi::ok(rows({opRow(1, "甲"), opRow(2, "乙")})));
        env.api->on("modify_operator", FakeApi::ok());
        OperatorPage *page = open(size);
        QVERIFY(page);
        QTRY_COMPARE(page->rows().size(), 2);
        AppListView *list = page->list();
        // Keyboard focus needs an active window; without it the focus checks below could not hold.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        list->setFocus(Qt::TabFocusReason);
        // One Down moves from the first row to the second, which is why the dialog names 乙 and the
        // request carries id 2.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Delete);
        QTRY_VERIFY(topDialog());
        // Waits until focus is inside the dialog, since the next key goes to the focus widget and
        // would otherwise land on the list.
        QTRY_VERIFY(QApplication::focusWidget() && topDialog()->isAncestorOf(QApplication::focusWidget()));
        QStringList texts;
        for (KitText *t : topDialog()->findChildren<KitText *>())
            texts << t->text();
        QVERIFY2(texts.contains(OperatorPage::deleteQuestion(OperatorInfo{.id = 2, .name = QStringLiteral("乙")})), qPrintable(texts.join('|')));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!topDialog());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list));
        QCOMPARE(env.api->requestsTo("modify_operator").size(), 0);
        // No Down this time: the list kept its current row while the dialog was open, so Delete
        // asks about operator 2 again.
        QTest::keyClick(list, Qt::Key_Delete);
        QTRY_VERIFY(topDialog());
        QTRY_VERIFY(QApplication::focusWidget() && topDialog()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(page->rows().size(), 1);
        QCOMPARE(env.api->requestsTo("modify_operator").last().body, QByteArray(R"({"id":"2","is_delete":1})"));
    }

    // A pull shows "刷新成功" only after a good load; a failed one shows its message.
    void pullShowsOutcome() {
        env.api->on("operator_list", FakeApi::ok(rows({opRow(1, "甲")})));
        OperatorPage *page = open(QSize(759, 720));
        QVERIFY(page);
        QTRY_COMPARE(page->rows().size(), 1);
        env.api->on("operator_list", FakeApi::error(30001, "服务繁忙"));
        // refresh() reports the failure through its result, and the row loaded earlier stays: an
        // error does not empty the list.
        QVERIFY(!waitTask(page->binding()->refresh()));
        QTRY_COMPARE(env.toast.shown, QStringList{"服务繁忙"});
        QCOMPARE(page->rows().size(), 1);
    }

    // Without its operator the edit route opens nothing.
    void modifyWithoutOperatorOpensNothing() {
        env.api->on("operator_list", FakeApi::ok(rows({})));
        OperatorPage *page = open(QSize(759, 720));
        QVERIFY(page);
        NavigatorUtils::push(m_nav, QStringLiteral("/modify_operator"));
        // A fixed wait, because a page that does not open gives nothing to wait for; the list page
        // must still be on top afterwards.
        QTest::qWait(50);
        QCOMPARE(m_nav->topPage(), page);
    }
};

QTEST_MAIN(TestOperatorPage)
#include "tst_operator_page.moc"
