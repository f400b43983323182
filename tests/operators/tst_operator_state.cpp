/*
 * Drives the notifier behind OperatorProvider::operatorListState against a fake API and compares
 * its list, its loading flags, the request bodies and the toasts. A test registers a reply for a
 * path first and then calls the notifier, since the reply is looked up by path. Delayed replies
 * let a test look at the state while a request is pending, before waitTask or a QTRY macro runs
 * the event loop. The write tests load rows first, because add, change and delete are checked
 * against a list already in place.
 */
#include <QtTest/QTest>

#include <QCoro/QCoroTask>

#include "common/session_data_reset.h"
#include "settings/operator_provider.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "support/rows.h"

namespace {

constexpr int kDelayMs = 20;

// Builds one server row. The permission arguments run sale, modify, repay, which is not the order
// of the JSON keys, so mind the position. The mobile is ten digits followed by the id: id 3 gives
// 13800000003.
JsonValue opRow(qint64 id, const QString &name, const JsonValue &sale = 1, const JsonValue &modify = 1,
                const JsonValue &repay = 1) {
    return JsonValue{{"id", id},         {"name", name},         {"mobile", QString("1380000000" + QString::number(id))},
                     {"can_sale", sale}, {"can_repay", repay}, {"can_modify", modify}};
}

JsonValue rows(std::initializer_list<JsonValue> items) { return JsonValue(JsonValue::Array(items)); }

}  // namespace

class TestOperatorState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_env.setUp(); }
    void cleanup() { m_env.tearDown(); }

    void readsLeniently_data() {
        QTest::addColumn<JsonValue>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<int>("granted");
        QTest::newRow("numbers") << JsonValue{{"id", 3}, {"mobile", "138"}, {"can_sale", 1}, {"can_repay", 1},
                                              {"can_modify", 1}}
                                 << qint64(3) << "138" << 3;
        // Text and numbers are read alike: "4" becomes id 4, and the number 139 becomes text.
        // can_sale "1" grants, can_repay 0 does not and can_modify is absent, so the count is 1.
        QTest::newRow("numeric text, number mobile")
            << JsonValue{{"id", "4"}, {"mobile", 139}, {"can_sale", "1"}, {"can_repay", 0}} << qint64(4) << "139" << 1;
        // A grant needs the value 1: 2 is not taken as true, and "x" raises no error but counts as
        // not granted.
        QTest::newRow("2, missing, letters grant nothing")
            << JsonValue{{"id", 5}, {"can_sale", 2}, {"can_repay", "x"}} << qint64(5) << "" << 0;
        QTest::newRow("empty object") << JsonValue::makeObject() << qint64(0) << "" << 0;
    }
    void readsLeniently() {
        QFETCH(JsonValue, json);
        QFETCH(qint64, id);
        QFETCH(QString, mobile);
        QFETCH(int, granted);
        const OperatorInfo op = OperatorInfo::fromJson(json);
        QCOMPARE(op.id, id);
        QCOMPARE(op.mobile, mobile);
        QCOMPARE(op.permissionCount(), granted);
    }

    // Two loads asked for before the reply send one request; an empty reply is an empty, loaded
    // list; a failure keeps the rows, marks the list loaded and shows nothing.
    void loadsOnceAtATime() {
        auto &ops = m_env.container->notifier(OperatorProvider::operatorListState);
        m_env.api->on("operator_list", FakeApi::ok(rows({opRow(1, "甲"), opRow(2, "乙")})).withDelay(kDelayMs));
        // Both calls are made before the event loop runs, so the second meets a load still
        // pending. Each call has its own task, and both must finish true although they share one
        // request.
        auto first = ops.fetchData();
        auto second = ops.fetchData();
        QVERIFY(ops.state().isLoading);
        QVERIFY(waitTask(std::move(first)));
        QVERIFY(waitTask(std::move(second)));
        QCOMPARE(m_env.api->requestsTo("operator_list").size(), 1);
        QCOMPARE(idsOf(ops.state().list), (QList<qint64>{1, 2}));
        QVERIFY(ops.state().isLoaded);
        QVERIFY(!ops.state().isLoading);

        // Registering the path again changes what the next request gets. The failure text is kept
        // in lastFailure, whereas a failed add, change or delete puts its text in a toast.
        m_env.api->on("operator_list", FakeApi::error(30001, "服务繁忙").withDelay(kDelayMs));
        QVERIFY(!waitTask(ops.fetchData()));
        QCOMPARE(ops.lastFailure(), QStringLiteral("服务繁忙"));
        QCOMPARE(idsOf(ops.state().list), (QList<qint64>{1, 2}));
        QVERIFY(!ops.state().isLoading);
        QVERIFY(m_env.toast.shown.isEmpty());

        m_env.api->on("operator_list", FakeApi::ok(rows({})).withDelay(kDelayMs));
        QVERIFY(waitTask(ops.fetchData()));
        QVERIFY(ops.state().list.isEmpty());
        QVERIFY(ops.state().isLoaded);
    }

    // Add appends; a change replaces the first entry of its id or is appended; delete removes
    // every entry of the id. Bodies go out as the pages built them.
    void writesApplyInPlace() {
        auto &ops = m_env.container->notifier(OperatorProvider::operatorListState);
        // Id 1 is there twice so that the steps below can tell the first match from every match.
        m_env.api->on("operator_list", FakeApi::ok(rows({opRow(1, "甲"), opRow(2, "乙"), opRow(1, "甲二")})));
        QVERIFY(waitTask(ops.fetchData()));

        const JsonValue addBody{{"name", "丙"}, {"mobile", "13800000003"}, {"password", "x"}, {"auth_code", "1"},
                                {"can_sale", 1}, {"can_modify", 0}, {"can_repay", 1}};
        m_env.api->on("bind_operator", FakeApi::ok(opRow(3, "丙")).withDelay(kDelayMs));
        bool added = false;
        // The list is compared inside the callback, which also fixes the order: the new row must
        // be in the list before the callback runs.
        ops.addOperator(addBody, [&] { added = idsOf(ops.state().list) == QList<qint64>{1, 2, 1, 3}; });
        QTRY_VERIFY(added);
        QCOMPARE(m_env.api->lastRequest().json(), addBody);

        m_env.api->on("modify_operator", FakeApi::ok(opRow(1, "新甲")).withDelay(kDelayMs));
        bool changed = false;
        ops.modifyOperator(JsonValue{{"name", "新甲"}, {"id", 1}}, [&] { changed = true; });
        QTRY_VERIFY(changed);
        QCOMPARE(ops.state().list.at(0).name, QStringLiteral("新甲"));
        QCOMPARE(ops.state().list.at(2).name, QStringLiteral("甲二"));

        m_env.api->on("modify_operator", FakeApi::ok(opRow(9, "外")).withDelay(kDelayMs));
        changed = false;
        ops.modifyOperator(JsonValue{{"id", 9}}, [&] { changed = true; });
        QTRY_VERIFY(changed);
        QCOMPARE(idsOf(ops.state().list), (QList<qint64>{1, 2, 1, 3, 9}));

        // A delete goes to modify_operator with is_delete set to 1 and the id as text. The reply
        // is null here, so the rows to remove are found by the id of the operator passed in: 1, 2,
        // 1, 3, 9 becomes 2, 3, 9.
        m_env.api->on("modify_operator", FakeApi::ok(JsonValue()).withDelay(kDelayMs));
        ops.deleteOperator(ops.state().list.at(0));
        QTRY_COMPARE(idsOf(ops.state().list), (QList<qint64>{2, 3, 9}));
        QCOMPARE(m_env.api->lastRequest().json(), (JsonValue{{"id", "1"}, {"is_delete", 1}}));
        QCOMPARE(m_env.toast.shown, QStringList{"删除成功"});
    }

    void failuresToast_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("shown");
        QTest::newRow("add, message") << "add" << "手机号已存在" << "手机号已存在";
        QTest::newRow("add, none") << "add" << "" << "操作失败";
        QTest::newRow("change, none") << "modify" << "" << "操作失败";
        QTest::newRow("delete, none") << "delete" << "" << "删除失败";
        QTest::newRow("delete, message") << "delete" << "不能删除" << "不能删除";
    }
    void failuresToast() {
        QFETCH(QString, op);
        QFETCH(QString, msg);
        QFETCH(QString, shown);
        auto &ops = m_env.container->notifier(OperatorProvider::operatorListState);
        m_env.api->on("operator_list", FakeApi::ok(rows({opRow(1, "甲")})));
        QVERIFY(waitTask(ops.fetchData()));
        m_env.api->on(op == "add" ? "bind_operator" : "modify_operator",
                      FakeApi::error(30001, msg).withDelay(kDelayMs));
        bool done = false;
        if (op == "add")
            ops.addOperator(JsonValue{{"name", "x"}}, [&] { done = true; });
        else if (op == "modify")
            ops.modifyOperator(JsonValue{{"id", 1}}, [&] { done = true; });
        else
            ops.deleteOperator(ops.state().list.at(0));
        // The toast marks the end of the request, as the success callback must not run on failure.
        // By then the list must still hold its one row, so a failed delete removes nothing.
        QTRY_COMPARE(m_env.toast.shown, QStringList{shown});
        QVERIFY(!done);
        QCOMPARE(idsOf(ops.state().list), QList<qint64>{1});
    }

    // A reply that comes after the account changed lands nowhere.
    void replyAfterResetIsDropped() {
        auto &ops = m_env.container->notifier(OperatorProvider::operatorListState);
        m_env.api->on("operator_list", FakeApi::ok(rows({opRow(1, "甲")})).withDelay(kDelayMs * 3));
        auto loading = ops.fetchData();
        SessionDataReset::clear(*m_env.container);
        QVERIFY(!waitTask(std::move(loading)));
        // Read through the container and not through ops, so the check is on the state the
        // container holds after the clear.
        QVERIFY(m_env.container->read(OperatorProvider::operatorListState).list.isEmpty());
    }

private:
    TestEnv m_env{TestEnv::Options{}, TestEnv::Deferred{}};
};

QTEST_MAIN(TestOperatorState)
#include "tst_operator_state.moc"
